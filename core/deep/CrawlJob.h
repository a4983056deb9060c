#pragma once
// The two background jobs of a deep run. The crawl job reads the start page
// of the user's site and, through one child job at a time, each page the
// start page links to, and hands back the pages found; the title job reads
// one page that the crawl found but did not read. Each job touches only its
// own record until it sets Done; the caller waits on the wake signal.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "deep/PageFetch.h"
#include "deep/Robots.h"
#include "platform/Thread.h"

namespace qv {

class WakeSignal;

inline constexpr std::size_t kMaxListedPages = 5000;

// One page of the site, as the crawl found it.
struct FoundPage {
    std::string Url;        // normal form (see SiteUrl.h)
    bool Read = false;      // fetched during the crawl: not fetched again
    bool Answered = false;  // an answer came (Read only)
    long HttpStatus = 0;
    bool Html = false;
    bool HasTitle = false;
    std::string Title;
    std::string LastModified;  // the answer's Last-Modified header, if any
    bool Cut = false;          // the page was longer than the bound
};

struct CrawlJob {
    // In (the caller fills them before the start).
    std::string Url;
    bool IsStart = true;
    FetchOptions Options;
    std::size_t MaxPages = kMaxListedPages;
    WakeSignal* Wake = nullptr;  // told when Done is set; may be null

    // Out.
    // Empty, "%s: invalid url", "ERROR OPENING", or "disallowed by
    // robots.txt" when the site's rules close the start page to us.
    std::string Message;
    std::vector<FoundPage> Found;
    bool LimitReached = false;  // pages beyond MaxPages were left out
    int CutPages = 0;           // pages read only up to the bound
    int Requests = 0;           // every request the job and its children sent
    std::atomic<int32_t> Done{0};
    // The job's thread; whoever started it joins it after Done.
    ThreadHandle Thread;

    // Progress text for the caller's window; the start job writes the URL
    // of each page it hands to a child.
    std::string Status() const;
    void SetStatus(const std::string& text);

    // For child jobs, set by the start job.
    const std::unordered_set<std::string>* Known = nullptr;
    const RobotsRules* Robots = nullptr;
    std::string SiteHost;

private:
    mutable std::mutex statusMutex_;
    std::string status_;
};

// Thread body; `job` is a CrawlJob.
void CrawlLinks(void* job);

// Starts the crawl job on a thread of its own; false (and Done set) when the
// thread could not be started. The caller joins job.Thread once Done is set:
// the job may still be telling the wake signal.
bool StartCrawl(CrawlJob& job);

// The record of one title retrieval.
struct TitleJob {
    // In.
    std::string Url;
    FetchOptions Options{2000, 30000, kMaxPageBytes, true, {}};
    WakeSignal* Wake = nullptr;

    // Out.
    std::string Host;
    int32_t Rc = 0;       // 1: a title or "No Title" was found; 0: failure
    std::string Result;   // the title, "No Title", or what went wrong
    long HttpStatus = 0;  // the answer's status (0 without an answer)
    bool Html = false;    // the answer is an HTML page
    std::string LastModified;
    std::atomic<int32_t> Done{0};
    ThreadHandle Thread;
};

// Thread body; `job` is a TitleJob.
void RetrieveTitle(void* job);

bool StartTitleRetrieval(TitleJob& job);

}  // namespace qv
