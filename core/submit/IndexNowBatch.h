#pragma once
// The batch form of IndexNow for a deep run: every listed page of the site
// goes to each IndexNow endpoint in one JSON POST (or a few, past 10,000
// pages), instead of one request per page, and a log names each endpoint's
// answer.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace qv {

struct ProgramState;
struct SiteRecord;

// What one endpoint answered to the whole list.
struct IndexNowBatchRow {
    std::string site;      // the target's name
    std::string endpoint;  // its URL
    std::size_t urls = 0;  // URLs sent
    int status = 0;        // the last answer's status; 0 when none came
    bool success = false;
    std::string meaning;
};

// A request's body may hold at most this many bytes.
constexpr std::size_t kIndexNowMaxBodyBytes = 1000000;
constexpr int kIndexNowBatchTimeoutSec = 30;

// Posts `pages` (those of `siteUrl`'s host) to each endpoint; a failed request
// ends that endpoint's turn, as its next one would fail alike. THREAD.WRI in
// `logsDir` gets the answers when `logsDir` is not empty.
std::vector<IndexNowBatchRow> PostIndexNowBatches(const std::vector<const SiteRecord*>& endpoints,
                                                  const std::string& siteUrl, const std::string& key,
                                                  const std::string& keyLocation,
                                                  const std::vector<std::string>& pages,
                                                  const std::string& logsDir, Clock& clock);

// Writes the rows as an HTML page in the logs folder, named after the site's
// URL and `when` like the run's logs; returns its path, or "" when it could
// not be written.
std::string WriteIndexNowLog(const ProgramState& state, const std::string& siteUrl,
                             const std::vector<IndexNowBatchRow>& rows, TimePoint when, Clock& clock);

}  // namespace qv
