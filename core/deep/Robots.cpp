/*
 * Turns robots.txt text into the allow and disallow rules for one crawler and answers whether a
 * path may be fetched. Parse splits the text into user-agent groups, picks the groups that apply
 * to the agent and keeps their rules, with percent escapes written in capitals. Allowed brings the
 * asked path to the same form and lets the longest matching pattern decide.
 */
#include "deep/Robots.h"

#include <cctype>

namespace qv {

namespace {

std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "%7e" and "%7E" are one octet; letters of an escape compare in capitals.
std::string CanonicalEscapes(const std::string& text) {
    std::string out = text;
    // The loop bound leaves a "%" in either of the last two places untouched, because it cannot
    // start a full escape there.
    for (std::size_t i = 0; i + 2 < out.size(); ++i) {
        if (out[i] != '%') continue;
        if (std::isxdigit(static_cast<unsigned char>(out[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(out[i + 2]))) {
            out[i + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i + 1])));
            out[i + 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i + 2])));
        }
    }
    return out;
}

// Whether `pattern` matches the beginning of `path` ("*" any run, a final
// "$" the end). Iterative with one backtrack point: no blow-up on many "*".
bool Matches(const std::string& pattern, const std::string& path) {
    std::string p = pattern;
    bool anchored = !p.empty() && p.back() == '$';
    if (anchored) p.pop_back();
    std::size_t pi = 0, si = 0, starP = std::string::npos, starS = 0;
    while (true) {
        if (pi == p.size()) {
            if (!anchored || si == path.size()) return true;
        } else if (p[pi] == '*') {
            starP = pi++;
            starS = si;
            continue;
        } else if (si < path.size() && p[pi] == path[si]) {
            ++pi;
            ++si;
            continue;
        }
        if (starP == std::string::npos || starS >= path.size()) return false;
        pi = starP + 1;
        si = ++starS;
    }
}

// The user-agent line's product token: letters, "_" and "-".
std::string ProductToken(const std::string& value) {
    std::string token;
    for (char c : value) {
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '*')
            token.push_back(c);
        else
            break;
    }
    return Lower(token);
}

}  // namespace

RobotsRules RobotsRules::DisallowAll() {
    RobotsRules rules;
    rules.rules_.push_back({false, "/"});
    return rules;
}

RobotsRules RobotsRules::Parse(const std::string& text, const std::string& agent) {
    struct Group {
        std::vector<std::string> agents;
        std::vector<Rule> rules;
    };
    std::vector<Group> groups;
    std::vector<std::string> sitemaps;
    bool inAgentLines = false;
    std::size_t pos = 0;
    // Lines end at "\r" or "\n". The empty piece between "\r" and "\n" has no colon and is
    // skipped, like any other line without one.
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        line = line.substr(0, line.find('#'));
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = Lower(Trim(line.substr(0, colon)));
        std::string value = Trim(line.substr(colon + 1));
        if (key == "user-agent") {
            // Consecutive User-agent lines share one group. An Allow or Disallow line ends them,
            // so the next User-agent line opens a new group. Rules that come before the first
            // User-agent line have no group and are dropped.
            if (!inAgentLines) groups.push_back({});
            groups.back().agents.push_back(ProductToken(value));
            inAgentLines = true;
        } else if (key == "allow" || key == "disallow") {
            inAgentLines = false;
            // An empty Disallow allows everything: it is no rule at all.
            if (!groups.empty() && !value.empty())
                groups.back().rules.push_back({key == "allow", CanonicalEscapes(value)});
        } else if (key == "sitemap") {
            if (!value.empty()) sitemaps.push_back(value);
        } else {
            // Other records do not end the user-agent lines of a group.
        }
    }

    RobotsRules result;
    result.sitemaps_ = std::move(sitemaps);
    std::string wanted = Lower(agent);
    // If any group names the agent, only the groups naming it count and the "*" groups are
    // ignored; otherwise every "*" group counts. The rules of several applying groups are joined
    // in file order.
    bool named = false;
    for (const Group& g : groups)
        for (const std::string& a : g.agents) named = named || a == wanted;
    for (const Group& g : groups) {
        bool applies = false;
        for (const std::string& a : g.agents) applies = applies || a == (named ? wanted : std::string("*"));
        if (applies) result.rules_.insert(result.rules_.end(), g.rules.begin(), g.rules.end());
    }
    return result;
}

bool RobotsRules::Allowed(const std::string& pathAndQuery) const {
    std::string path = CanonicalEscapes(pathAndQuery.empty() ? "/" : pathAndQuery);
    // The robots.txt itself is always open.
    if (path == "/robots.txt") return true;
    // With no matching rule the path stays allowed. Length is that of the pattern as written, with
    // "*" and "$" included. For "/a/b/c", Disallow "/a" (length 2) loses to Allow "/a/b" (length
    // 4).
    std::size_t bestLength = 0;
    bool found = false, allowed = true;
    for (const Rule& rule : rules_) {
        if (!Matches(rule.pattern, path)) continue;
        std::size_t length = rule.pattern.size();
        if (!found || length > bestLength || (length == bestLength && rule.allow && !allowed)) {
            bestLength = length;
            allowed = rule.allow;
            found = true;
        }
    }
    return allowed;
}

}  // namespace qv
