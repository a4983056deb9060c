// What a deep run reads from the user's site: a page (links, base, title),
// a robots.txt and a sitemap or sitemap index. The first byte chooses which.
#include <cstddef>
#include <cstdint>
#include <string>

#include "deep/PageReader.h"
#include "deep/Robots.h"
#include "deep/SitemapReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: {
            qv::PageContent page = qv::ReadPage(text);
            (void)page;
            (void)qv::CleanTitle(text);
            break;
        }
        case 1: {
            qv::RobotsRules rules = qv::RobotsRules::Parse(text);
            (void)rules.Allowed("/");
            (void)rules.Allowed("/dir/a.html?x=1");
            (void)rules.Allowed(text.substr(0, 200));
            break;
        }
        default: (void)qv::ReadSitemap(text); break;
    }
    return 0;
}
