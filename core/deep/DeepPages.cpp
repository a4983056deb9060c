/*
 * Turns the pages a crawl found into the list the checklist receives. The start entry comes first
 * under the site title, and then each new URL is listed once. A page's answer comes from the crawl
 * when the crawl read that page; otherwise Retrieve starts a title job on its own thread and waits
 * for it in short slices, running the pump hook between waits. Pages with no answer, a non-HTML
 * answer or a status of 300 or above are reported through errorRetrieving and dropped. Error-page
 * titles are dropped but still reported through gotTitle. Every hook may be empty.
 */
#include "deep/DeepPages.h"

#include <unordered_set>

#include "platform/WakeSignal.h"

namespace qv {

namespace {

// Limit of each wait on the wake signal, so pump runs again after at most this long unless the job
// wakes the loop sooner.
constexpr int kWaitSliceMs = 20;

struct PageAnswer {
    bool answered = false;
    long status = 0;
    bool html = false;
    std::string title;
    std::string lastModified;
};

// Only extraCaFile is carried into the job's options; every other option keeps the TitleJob's own
// default. The answer counts as answered only when the job's Rc is 1.
PageAnswer Retrieve(const std::string& url, const FetchOptions& options, const TitleHooks& hooks) {
    WakeSignal wake;
    TitleJob job;
    job.Url = url;
    job.Options.extraCaFile = options.extraCaFile;
    job.Wake = &wake;
    // The generation is read before the job starts, so a wake from a job that finishes at once
    // moves the generation past `seen` and is not lost.
    uint64_t seen = wake.Generation();
    StartTitleRetrieval(job);
    while (!job.Done) {
        if (hooks.pump) hooks.pump();
        wake.WaitFor(seen, kWaitSliceMs);
        seen = wake.Generation();
    }
    // Joined before returning because job.Wake points at the local `wake`, and both leave scope
    // here.
    job.Thread.Join();
    return {job.Rc == 1, job.HttpStatus, job.Html, job.Result, job.LastModified};
}

}  // namespace

std::vector<DeepElement> ListFoundPages(const CrawlJob& crawl, const std::string& startUrl,
                                        const std::string& siteTitle, const FetchOptions& options,
                                        const TitleHooks& hooks) {
    // The start entry has an empty raw title and Last-Modified until the crawl's first entry fills
    // it. `seen` holds startUrl, so a later entry with that URL is skipped.
    std::vector<DeepElement> elements{{startUrl, siteTitle, "", ""}};
    std::unordered_set<std::string> seen{startUrl};
    int counter = 0;
    for (std::size_t i = 0; i < crawl.Found.size(); ++i) {
        const FoundPage& page = crawl.Found[i];
        // `counter` counts every page that was asked, failed ones included, so the progress text
        // is one behind while a page is pending.
        if (hooks.progress) hooks.progress(counter);
        // The start page (the crawl's first entry, perhaps under the address
        // it redirected to) leads the list under the site title; its answer
        // is kept with it.
        if (i == 0) {
            elements.front().LastModified = page.LastModified;
            seen.insert(page.Url);
            continue;
        }
        // insert reports false for a URL already listed, including the start page's redirect
        // target added at i == 0.
        if (!seen.insert(page.Url).second) continue;
        if (hooks.gettingTitle) hooks.gettingTitle(page.Url);
        // A page the crawl read is not asked for a second time.
        PageAnswer answer = page.Read ? PageAnswer{page.Answered, page.HttpStatus, page.Html,
                                                   page.HasTitle ? page.Title : "No Title", page.LastModified}
                                      : Retrieve(page.Url, options, hooks);
        ++counter;
        // For example, a 301 or 404 answer, or a 200 image answer, is reported and dropped; a 200
        // text/html answer goes on.
        if (!answer.answered || !answer.html || answer.status >= 300) {
            if (hooks.errorRetrieving) hooks.errorRetrieving(page.Url);
            continue;
        }
        std::string shown = ShownTitle(answer.title);
        if (!IsErrorPageTitle(answer.title)) {
            // A shown title of zero or one character is replaced by the site title. The raw title
            // is still stored beside it.
            if (shown.size() < 2) shown = siteTitle;
            elements.push_back({page.Url, shown, answer.title, answer.lastModified});
        }
        if (hooks.gotTitle) hooks.gotTitle(shown, page.Url);
    }
    // A last call with the final count, since the loop reports only before each page.
    if (hooks.progress) hooks.progress(counter);
    return elements;
}

}  // namespace qv
