#pragma once
// The deep run: crawl the user's site from the profile's URL, retrieve the
// titles, let the user check the list, then submit each listed page as a
// run of its own and offer the error logs of all runs at the end.
#include <functional>
#include <string>
#include <vector>

#include "deep/DeepElement.h"
#include "deep/PageFetch.h"

namespace qv {

struct Program;
class CThreadWindowDlg;

struct DeepRunOptions {
    // No window asks anything: the checklist takes its default answer (OK,
    // every page listed) and the error review is not offered.
    bool unattended = false;
    FetchOptions fetch;
    // Called once the checklist ended with OK, with the pages about to be
    // submitted (each with its Last-Modified answer when there was one).
    std::function<void(const std::vector<DeepElement>&)> onPagesChosen;
};

struct DeepRunSummary {
    bool submitted = false;  // the checklist ended with OK and a page ran
    int pagesListed = 0;     // lines of the checklist after OK
    int pagesRun = 0;        // pages whose run took place
    int sites = 0, good = 0, failed = 0;
    std::string submitLog;  // the last page's submission log
    std::vector<std::string> errorLogs;
    // The IndexNow endpoints chosen: each got the whole list at once.
    int indexNowEndpoints = 0, indexNowGood = 0;
    std::string indexNowLog;
};

// The site URL as the deep run starts from it: a bare host gets "/".
std::string DeepStartUrl(const std::string& siteUrl);

DeepRunSummary RunDeepSubmission(Program& program, CThreadWindowDlg& threadWindow,
                                 const DeepRunOptions& options = {});

}  // namespace qv
