#pragma once
// The rules of a site's robots.txt for one crawler: its group (or the "*"
// group), longest match wins, Allow wins a tie, "*" matches any run of
// characters and a final "$" anchors the end.
#include <string>
#include <vector>

namespace qv {

inline constexpr const char* kCrawlerAgent = "Quorvantix";

class RobotsRules {
public:
    // Everything allowed (no robots.txt, or one answered with a 4xx status).
    static RobotsRules AllowAll() { return RobotsRules(); }
    // Nothing allowed (a 5xx answer or no answer at all).
    static RobotsRules DisallowAll();
    // The rules of the groups that name `agent` (case ignored), else those of
    // the "*" groups; the Sitemap lines of the whole file.
    static RobotsRules Parse(const std::string& text, const std::string& agent = kCrawlerAgent);

    // `pathAndQuery` as it stands in the URL ("/dir/a.html?x=1").
    bool Allowed(const std::string& pathAndQuery) const;
    const std::vector<std::string>& Sitemaps() const { return sitemaps_; }

private:
    struct Rule {
        bool allow;
        std::string pattern;
    };
    std::vector<Rule> rules_;
    std::vector<std::string> sitemaps_;
};

}  // namespace qv
