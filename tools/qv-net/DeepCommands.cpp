/*
 * Handlers for the qv-net crawl and robots commands. Each returns 2 on a wrong argument count, 1
 * when nothing could be read, and 0 otherwise. Results go to stdout and notes to stderr.
 */
#include "DeepCommands.h"

#include <cstdio>

#include "deep/CrawlJob.h"
#include "deep/DeepPages.h"
#include "deep/Robots.h"
#include "deep/SiteUrl.h"
#include "platform/Paths.h"
#include "platform/WakeSignal.h"

int CrawlCommand(const std::vector<std::string>& positional) {
    if (positional.size() != 1) {
        std::fprintf(stderr, "qv-net: crawl needs one URL\n");
        return 2;
    }
    qv::WakeSignal wake;
    qv::CrawlJob job;
    job.Url = positional[0];
    job.Wake = &wake;
    // The generation is read before the crawl starts, so a wake between StartCrawl and the first
    // wait is not missed.
    uint64_t seen = wake.Generation();
    qv::StartCrawl(job);
    while (!job.Done) seen = (wake.WaitFor(seen, 200), wake.Generation());
    // The join comes before Found and the counters are read, so the crawl thread has finished
    // writing them.
    job.Thread.Join();
    if (job.Found.empty()) {
        std::fprintf(stderr, "qv-net: %s\n",
                     job.Message.empty() ? "no page could be read" : job.Message.c_str());
        return 1;
    }
    // Without a profile the start page's own title stands for the site's.
    const qv::FoundPage& start = job.Found.front();
    // A start page without a title falls back to "No Title", passed through ShownTitle.
    std::string siteTitle = qv::ShownTitle(start.HasTitle ? start.Title : "No Title");
    for (const qv::DeepElement& page : qv::ListFoundPages(job, start.Url, siteTitle, job.Options))
        std::printf("%s\t%s\n", page.Url.c_str(), page.Title.c_str());
    if (job.LimitReached) std::fprintf(stderr, "qv-net: only the first 5,000 pages are listed\n");
    if (job.CutPages > 0)
        std::fprintf(stderr, "qv-net: %d page(s) longer than 2 MB read only in part\n", job.CutPages);
    return 0;
}

int RobotsCommand(const std::vector<std::string>& positional, const std::string& agent) {
    if (positional.size() != 2) {
        std::fprintf(stderr, "qv-net: robots needs ROBOTS_FILE and URL\n");
        return 2;
    }
    std::string text;
    if (!qv::ReadWholeFile(positional[0], text)) {
        std::fprintf(stderr, "qv-net: cannot read %s\n", positional[0].c_str());
        return 1;
    }
    // An empty agent falls back to kCrawlerAgent.
    qv::RobotsRules rules = qv::RobotsRules::Parse(text, agent.empty() ? qv::kCrawlerAgent : agent);
    // Only the URL's path and query are tested against the rules.
    std::printf("%s\n", rules.Allowed(qv::PagePathAndQuery(positional[1])) ? "allowed" : "disallowed");
    return 0;
}
