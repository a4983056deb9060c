#include "deep/CrawlJob.h"

#include <curl/curl.h>

#include "deep/PageReader.h"
#include "deep/SiteUrl.h"
#include "deep/SitemapReader.h"
#include "platform/WakeSignal.h"

namespace qv {

namespace {

// The HTML parser recurses with the page's nesting; 100,000 bytes do not
// carry a page nested a couple of thousand levels deep.
constexpr std::size_t kJobStack = 8 * 1024 * 1024;
constexpr std::size_t kMaxRobotsBytes = 512 * 1024;
constexpr std::size_t kMaxSitemapBytes = 10 * 1024 * 1024;
constexpr int kMaxSitemaps = 50;

void Finish(std::atomic<int32_t>& done, WakeSignal* wake) {
    done = 1;
    if (wake) wake->Notify();
}

// RFC 9309: a 4xx answer means no rules; a 5xx or no answer at all means
// the site cannot be crawled for now.
RobotsRules ReadRobots(PageFetcher& fetcher, const std::string& origin, bool& reachable) {
    FetchResult answer = fetcher.Fetch(origin + "/robots.txt");
    reachable = answer.ok && answer.status < 500;
    if (!reachable) return RobotsRules::DisallowAll();
    if (answer.status >= 200 && answer.status < 300) return RobotsRules::Parse(answer.body);
    return RobotsRules::AllowAll();
}

class Crawl {
public:
    explicit Crawl(CrawlJob& job) : job_(job) {}

    void RunStart();
    void RunChild();

private:
    // Reads `url` into `page`; the links of an HTML page go to `links`.
    void ReadInto(PageFetcher& fetcher, FoundPage& page, std::vector<std::string>& links);
    // Adds a found link unless it is off the site, disallowed, already known
    // or over the limit.
    void Consider(const std::string& url);
    bool Known(const std::string& url) const {
        return seen_.count(url) != 0 || (job_.Known && job_.Known->count(url) != 0);
    }
    void AddSitemapPages(const RobotsRules& robots, const std::string& origin);

    CrawlJob& job_;
    std::unordered_set<std::string> seen_;
};

void Crawl::ReadInto(PageFetcher& fetcher, FoundPage& page, std::vector<std::string>& links) {
    FetchResult answer = fetcher.Fetch(page.Url);
    page.Read = true;
    page.Answered = answer.ok;
    if (!answer.ok) return;
    page.HttpStatus = answer.status;
    page.Html = answer.IsHtml();
    page.LastModified = answer.lastModified;
    page.Cut = answer.cut;
    if (answer.cut) ++job_.CutPages;
    if (!page.Html) return;
    PageContent content = ReadPage(answer.body);
    if (content.cut && !page.Cut) {
        page.Cut = true;
        ++job_.CutPages;
    }
    page.HasTitle = content.hasTitle;
    page.Title = content.title;
    // Links resolve against the base element, itself resolved against the
    // address the page really came from.
    std::string base = answer.finalUrl.empty() ? page.Url : answer.finalUrl;
    // A page that redirected is listed where it really is, so that a link to
    // either address finds it already known.
    if (std::optional<std::string> final = NormalizePageUrl(base); final && OnSite(*final, job_.SiteHost)) {
        seen_.insert(page.Url);
        page.Url = *final;
    }
    if (!content.base.empty())
        if (std::optional<std::string> b = ResolveLink(base, content.base)) base = *b;
    for (const std::string& link : content.links)
        if (std::optional<std::string> url = ResolveLink(base, link)) links.push_back(*url);
}

void Crawl::Consider(const std::string& url) {
    if (!OnSite(url, job_.SiteHost) || Known(url)) return;
    if (job_.Robots && !job_.Robots->Allowed(PagePathAndQuery(url))) return;
    std::size_t listed = job_.Found.size() + (job_.Known ? job_.Known->size() : 0);
    if (listed >= job_.MaxPages) {
        job_.LimitReached = true;
        return;
    }
    seen_.insert(url);
    FoundPage page;
    page.Url = url;
    job_.Found.push_back(std::move(page));
}

void Crawl::AddSitemapPages(const RobotsRules& robots, const std::string& origin) {
    std::vector<std::string> sitemaps;
    for (const std::string& s : robots.Sitemaps())
        if (std::optional<std::string> url = NormalizePageUrl(s)) sitemaps.push_back(*url);
    bool fromRobots = !sitemaps.empty();
    if (!fromRobots) sitemaps.push_back(origin + "/sitemap.xml");
    FetchOptions options = job_.Options;
    options.htmlOnly = false;
    options.maxBytes = kMaxSitemapBytes;
    PageFetcher sitemapFetcher(options);
    // An index is followed one level: the sitemaps it names are read, any
    // index among them is not.
    std::vector<std::string> nested;
    int read = 0;
    for (int level = 0; level < 2; ++level) {
        for (const std::string& url : level == 0 ? sitemaps : nested) {
            if (read >= kMaxSitemaps || job_.LimitReached) break;
            // A sitemap elsewhere may list any addresses; only one on the site
            // is read.
            if (!OnSite(url, job_.SiteHost)) continue;
            ++read;
            FetchResult answer = sitemapFetcher.Fetch(url);
            if (!answer.ok || answer.status < 200 || answer.status >= 300) continue;
            SitemapContent content = ReadSitemap(answer.body);
            for (const std::string& loc : content.locations) {
                std::optional<std::string> location = NormalizePageUrl(loc);
                if (!location) continue;
                if (content.isIndex) {
                    if (level == 0) nested.push_back(*location);
                } else {
                    Consider(*location);
                }
            }
        }
    }
    job_.Requests += sitemapFetcher.Requests();
}

void Crawl::RunStart() {
    std::optional<std::string> start = NormalizePageUrl(job_.Url);
    if (!start) {
        job_.Message = job_.Url + ": invalid url";
        return;
    }
    job_.SiteHost = PageHost(*start);
    job_.SetStatus(job_.Url);
    PageFetcher fetcher(job_.Options);
    FetchOptions robotsOptions = job_.Options;
    robotsOptions.htmlOnly = false;
    robotsOptions.maxBytes = kMaxRobotsBytes;
    RobotsRules robots;
    bool reachable = false;
    {
        PageFetcher robotsFetcher(robotsOptions);
        robots = ReadRobots(robotsFetcher, PageOrigin(*start), reachable);
        job_.Requests += robotsFetcher.Requests();
    }
    job_.Robots = &robots;

    FoundPage first;
    first.Url = *start;
    std::vector<std::string> links;
    if (!robots.Allowed(PagePathAndQuery(*start))) {
        // A site that cannot say what it allows cannot be read now.
        job_.Message = reachable ? "disallowed by robots.txt" : "ERROR OPENING";
        job_.Robots = nullptr;
        return;
    }
    ReadInto(fetcher, first, links);
    job_.Requests += fetcher.Requests();
    if (!first.Answered || first.HttpStatus >= 400 || !first.Html) {
        job_.Message = "ERROR OPENING";
        job_.Robots = nullptr;
        return;
    }
    seen_.insert(first.Url);
    job_.Found.push_back(first);
    for (const std::string& link : links) Consider(link);
    const std::size_t linkedFromStart = job_.Found.size();

    // The pages the start page links to are read one after another, each by a
    // child job; the links on them are listed, not followed.
    WakeSignal childWake;
    for (std::size_t i = 1; i < linkedFromStart; ++i) {
        CrawlJob child;
        child.Url = job_.Found[i].Url;
        child.IsStart = false;
        child.Options = job_.Options;
        child.MaxPages = job_.MaxPages;
        child.Wake = &childWake;
        child.Known = &seen_;
        child.Robots = &robots;
        child.SiteHost = job_.SiteHost;
        job_.SetStatus(child.Url);
        uint64_t seen = childWake.Generation();
        ThreadHandle thread = StartThread(kJobStack, CrawlLinks, &child);
        if (!thread.Valid()) {
            job_.Message = "ERROR OPENING";
            break;
        }
        while (!child.Done) {
            childWake.WaitFor(seen, 1000);
            seen = childWake.Generation();
        }
        thread.Join();
        job_.Requests += child.Requests;
        job_.CutPages += child.CutPages;
        job_.LimitReached = job_.LimitReached || child.LimitReached;
        // The child's first entry is its own page, read (under the address it
        // redirected to, if it did).
        if (!child.Found.empty()) {
            job_.Found[i] = child.Found.front();
            seen_.insert(job_.Found[i].Url);
        }
        for (std::size_t k = 1; k < child.Found.size(); ++k) {
            if (job_.Found.size() >= job_.MaxPages) {
                job_.LimitReached = true;
                break;
            }
            seen_.insert(child.Found[k].Url);
            job_.Found.push_back(std::move(child.Found[k]));
        }
    }
    AddSitemapPages(robots, PageOrigin(*start));
    job_.Robots = nullptr;
}

void Crawl::RunChild() {
    PageFetcher fetcher(job_.Options);
    FoundPage page;
    page.Url = job_.Url;
    std::vector<std::string> links;
    ReadInto(fetcher, page, links);
    job_.Requests += fetcher.Requests();
    if (!page.Answered) job_.Message = "ERROR OPENING";
    seen_.insert(page.Url);
    job_.Found.push_back(page);
    for (const std::string& link : links) Consider(link);
}

}  // namespace

std::string CrawlJob::Status() const {
    std::lock_guard<std::mutex> lock(statusMutex_);
    return status_;
}

void CrawlJob::SetStatus(const std::string& text) {
    std::lock_guard<std::mutex> lock(statusMutex_);
    status_ = text;
}

void CrawlLinks(void* argument) {
    auto& job = *static_cast<CrawlJob*>(argument);
    Crawl crawl(job);
    if (job.IsStart)
        crawl.RunStart();
    else
        crawl.RunChild();
    Finish(job.Done, job.Wake);
}

bool StartCrawl(CrawlJob& job) {
    job.Done = 0;
    ThreadHandle thread = StartThread(kJobStack, CrawlLinks, &job);
    if (!thread.Valid()) {
        job.Message = "ERROR OPENING";
        Finish(job.Done, job.Wake);
        return false;
    }
    job.Thread = thread;
    return true;
}

void RetrieveTitle(void* argument) {
    auto& job = *static_cast<TitleJob*>(argument);
    std::optional<std::string> url = NormalizePageUrl(job.Url);
    if (!url) {
        job.Rc = 0;
        job.Result = job.Url + ": invalid url";
        Finish(job.Done, job.Wake);
        return;
    }
    job.Host = PageHost(*url);
    PageFetcher fetcher(job.Options);
    FetchResult answer = fetcher.Fetch(*url);
    job.HttpStatus = answer.status;
    job.Html = answer.IsHtml();
    job.LastModified = answer.lastModified;
    if (!answer.ok) {
        job.Rc = 0;
        if (answer.error == curl_easy_strerror(CURLE_COULDNT_RESOLVE_HOST))
            job.Result = "Unknown Host " + job.Host;
        else if (answer.error == curl_easy_strerror(CURLE_COULDNT_CONNECT))
            job.Result = "Couldn't Connect To " + job.Host;
        else
            job.Result = "ERROR OPENING";
    } else if (!job.Html) {
        job.Rc = 0;
        job.Result = "Not an HTML page";
    } else {
        PageContent content = ReadPage(answer.body);
        job.Rc = 1;
        job.Result = content.hasTitle ? content.title : "No Title";
    }
    Finish(job.Done, job.Wake);
}

bool StartTitleRetrieval(TitleJob& job) {
    job.Done = 0;
    ThreadHandle thread = StartThread(kJobStack, RetrieveTitle, &job);
    if (!thread.Valid()) {
        job.Rc = 0;
        job.Result = "ERROR OPENING";
        Finish(job.Done, job.Wake);
        return false;
    }
    job.Thread = thread;
    return true;
}

}  // namespace qv
