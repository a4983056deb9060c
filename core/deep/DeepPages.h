#pragma once
// From the pages a crawl found to the list the checklist receives: each
// page's title (from the crawl when it read the page, else by one title
// retrieval), the pages that are no HTML page, failed or are error pages
// left out, titles cut to what the checklist shows.
#include <functional>
#include <string>
#include <vector>

#include "deep/CrawlJob.h"
#include "deep/DeepElement.h"

namespace qv {

struct TitleHooks {
    // Before each page: how many titles came so far.
    std::function<void(int counter)> progress;
    // Runs while a title retrieval is waited for (the windows breathe).
    std::function<void()> pump;
    // "Getting Title for", "Got Title" (title, URL) and "Error retreiving".
    std::function<void(const std::string& url)> gettingTitle;
    std::function<void(const std::string& title, const std::string& url)> gotTitle;
    std::function<void(const std::string& url)> errorRetrieving;
};

// The first element is the start page under `siteTitle`; then the listed
// pages in the order found, each once.
std::vector<DeepElement> ListFoundPages(const CrawlJob& crawl, const std::string& startUrl,
                                        const std::string& siteTitle, const FetchOptions& options,
                                        const TitleHooks& hooks = {});

}  // namespace qv
