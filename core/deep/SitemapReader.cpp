/*
 * Pulls the loc texts out of a sitemap or sitemap index with a plain text scan rather than an XML
 * parser. ReadSitemap finds each opening loc element with FindElement and takes the text up to the
 * next closing loc. It unwraps CDATA or decodes the five XML entities, trims the text, and keeps
 * it if it is not empty.
 */
#include "deep/SitemapReader.h"

#include <cctype>

namespace qv {

namespace {

std::string DecodeEntities(const std::string& text) {
    static const struct {
        const char* name;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // Decoding is a single pass, so "&amp;lt;" becomes "&lt;" and not "<". Numeric references such
    // as "&#38;" are kept as written.
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& e : kEntities) {
                if (text.compare(i, std::char_traits<char>::length(e.name), e.name) == 0) {
                    out.push_back(e.c);
                    i += std::char_traits<char>::length(e.name) - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(text[i]);
    }
    return out;
}

std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// The position of the next element named `name` (with or without a
// namespace prefix) at or after `from`, or npos.
std::size_t FindElement(const std::string& xml, const std::string& name, std::size_t from, bool closing) {
    std::size_t pos = from;
    while ((pos = xml.find('<', pos)) != std::string::npos) {
        std::size_t p = pos + 1;
        if (closing) {
            // In an opening search a closing tag reads as an empty name, so "</loc>" never matches
            // "loc". "<location>" does not match either, because the whole name is compared.
            if (p >= xml.size() || xml[p] != '/') {
                ++pos;
                continue;
            }
            ++p;
        }
        std::size_t nameEnd = p;
        while (nameEnd < xml.size() && (std::isalnum(static_cast<unsigned char>(xml[nameEnd])) ||
                                        xml[nameEnd] == ':' || xml[nameEnd] == '_' || xml[nameEnd] == '-'))
            ++nameEnd;
        std::string tag = xml.substr(p, nameEnd - p);
        std::size_t colon = tag.rfind(':');
        // "sm:loc" matches "loc", because whatever comes before the last colon is ignored.
        if (colon != std::string::npos) tag.erase(0, colon + 1);
        if (tag == name) return pos;
        ++pos;
    }
    return std::string::npos;
}

}  // namespace

SitemapContent ReadSitemap(const std::string& xml) {
    SitemapContent content;
    // A sitemapindex element anywhere in the text marks the file as an index.
    content.isIndex = FindElement(xml, "sitemapindex", 0, false) != std::string::npos;
    std::size_t pos = 0;
    while ((pos = FindElement(xml, "loc", pos, false)) != std::string::npos) {
        std::size_t open = xml.find('>', pos);
        if (open == std::string::npos) break;
        std::size_t close = FindElement(xml, "loc", open, true);
        if (close == std::string::npos) break;
        std::string text = xml.substr(open + 1, close - open - 1);
        // The nine characters of "<![CDATA[" and the three of "]]>" are cut, twelve in all. The
        // text inside is not entity-decoded.
        if (text.starts_with("<![CDATA[") && text.ends_with("]]>"))
            text = text.substr(9, text.size() - 12);
        else
            text = DecodeEntities(text);
        text = Trim(text);
        if (!text.empty()) content.locations.push_back(text);
        pos = close + 1;
    }
    return content;
}

}  // namespace qv
