// Crawl benchmark: a generated site on loopback (a start page linking 200
// pages, each linking 10 more) is crawled and titled as a deep run does it,
// against the goal of under 5 s and at most one request per page.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "SiteServer.h"
#include "deep/CrawlJob.h"
#include "deep/DeepPages.h"
#include "platform/WakeSignal.h"

// The first argument is the number of sections (default 200) and the second is the number of pages
// per section (default 10). atoi reads a non-number as 0, which gives a start page with no links.
int main(int argc, char** argv) {
    int middle = argc > 1 ? std::atoi(argv[1]) : 200;
    int leaves = argc > 2 ? std::atoi(argv[2]) : 10;
    curl_global_init(CURL_GLOBAL_ALL);
    // The count starts at 1 for the start page "/", and each leaf and each section index adds one.
    // With the defaults that is 1 + 200 + 200 × 10 = 2201 pages.
    int pages = 1;
    {
        qv::test::SiteServer site;
        std::string start = "<!DOCTYPE html><html><head><title>Generated Site</title></head><body>";
        // Each section page links to its leaves and back to "/", and each leaf links back to its
        // index. The crawl therefore meets most pages more than once, and MostRequestsForOnePath
        // shows whether any page was fetched twice.
        for (int m = 0; m < middle; ++m) {
            std::string name = "/section" + std::to_string(m) + "/";
            start += "<a href=\"" + name + "index.html\">Section " + std::to_string(m) + "</a> ";
            std::string body = "<html><head><title>Section " + std::to_string(m) + "</title></head><body>";
            for (int l = 0; l < leaves; ++l) {
                std::string leaf = "page" + std::to_string(l) + ".html";
                body += "<a href=\"" + leaf + "\">Page " + std::to_string(l) + "</a> <a href=\"/\">home</a>";
                site.Set(name + leaf, "<html><head><title>Section " + std::to_string(m) + " Page " +
                                          std::to_string(l) +
                                          "</title></head><body><p>Text</p><a href=\"index.html\">"
                                          "up</a></body></html>");
                ++pages;
            }
            site.Set(name + "index.html", body + "</body></html>");
            ++pages;
        }
        site.Set("/", start + "</body></html>");

        auto begin = std::chrono::steady_clock::now();
        qv::WakeSignal wake;
        qv::CrawlJob job;
        job.Url = site.Url("/");
        job.Wake = &wake;
        // The generation is read before StartCrawl, so a wake raised before the first wait is not
        // lost. The loop then waits at most 50 ms at a time and rereads the generation until Done
        // is set.
        uint64_t seen = wake.Generation();
        qv::StartCrawl(job);
        while (!job.Done) seen = (wake.WaitFor(seen, 50), wake.Generation());
        job.Thread.Join();
        auto crawled = std::chrono::steady_clock::now();
        std::vector<qv::DeepElement> listed =
            qv::ListFoundPages(job, job.Found.front().Url, "Generated Site", {});
        auto end = std::chrono::steady_clock::now();

        auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        double total = ms(begin, end);
        int most = site.MostRequestsForOnePath();
        std::printf("site pages:            %d\n", pages);
        std::printf("pages listed:          %zu\n", listed.size());
        std::printf("crawl:                 %.0f ms (%d requests)\n", ms(begin, crawled), job.Requests);
        std::printf("titles:                %.0f ms\n", ms(crawled, end));
        std::printf("crawl and titles:      %.0f ms (goal: under 5000 ms)\n", total);
        std::printf("requests to the site:  %d (robots.txt and sitemap.xml included)\n",
                    site.TotalRequests());
        std::printf("most for one path:     %d (goal: 1)\n", most);
        // Three things must all hold: every generated page is listed, the total time is under 5000
        // ms, and no path was requested more than once. Otherwise the exit code is 1.
        bool met = total < 5000 && most <= 1 && static_cast<int>(listed.size()) == pages;
        std::printf("%s\n", met ? "goal met" : "GOAL MISSED");
        curl_global_cleanup();
        return met ? 0 : 1;
    }
}
