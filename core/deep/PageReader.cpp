#include "deep/PageReader.h"

#include <gumbo.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

namespace qv {

namespace {

void AppendText(const GumboNode* node, std::string& out) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
        node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        AppendText(static_cast<const GumboNode*>(children.data[i]), out);
}

const char* Attribute(const GumboNode* node, const char* name) {
    const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, name);
    return attribute ? attribute->value : nullptr;
}

// Walks the tree without recursion: a deeply nested page must not exhaust the
// small stack of a crawl thread.
void Walk(const GumboNode* root, PageContent& page) {
    std::vector<const GumboNode*> stack{root};
    bool baseSeen = false;
    while (!stack.empty()) {
        const GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboElement& element = node->v.element;
        const char* link = nullptr;
        switch (element.tag) {
            case GUMBO_TAG_A:
            case GUMBO_TAG_AREA: link = Attribute(node, "href"); break;
            case GUMBO_TAG_FRAME:
            case GUMBO_TAG_IFRAME: link = Attribute(node, "src"); break;
            case GUMBO_TAG_BASE:
                if (!baseSeen) {
                    if (const char* href = Attribute(node, "href")) {
                        page.base = href;
                        baseSeen = true;
                    }
                }
                break;
            case GUMBO_TAG_TITLE:
                // The first title counts, as in a browser; one inside an SVG
                // image is not the page's.
                if (!page.hasTitle && element.tag_namespace == GUMBO_NAMESPACE_HTML) {
                    std::string text;
                    AppendText(node, text);
                    page.title = CleanTitle(text);
                    page.hasTitle = true;
                }
                break;
            default: break;
        }
        if (link) page.links.emplace_back(link);
        // Children in reverse so that they come off the stack in page order.
        for (unsigned i = element.children.length; i-- > 0;)
            stack.push_back(static_cast<const GumboNode*>(element.children.data[i]));
    }
}

bool InSet(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Where a page's elements nest deeper than `maxDepth`, or the page's end.
// Void elements and those whose end tag may be left out do not count, nor
// does what script, style, textarea and title hold.
std::size_t NestingBound(std::string_view html, int maxDepth) {
    int depth = 0;
    for (std::size_t i = 0; i + 1 < html.size(); ++i) {
        if (html[i] != '<') continue;
        char next = html[i + 1];
        if (next == '/') {
            if (depth > 0) --depth;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(next))) continue;
        std::size_t end = i + 1;
        std::string name;
        while (end < html.size() && std::isalnum(static_cast<unsigned char>(html[end])))
            name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(html[end++]))));
        if (InSet(name, {"script", "style", "textarea", "title"})) {
            std::size_t close = html.find("</", end);
            while (close != std::string_view::npos &&
                   strncasecmp(html.data() + close + 2, name.c_str(),
                               std::min(name.size(), html.size() - close - 2)) != 0)
                close = html.find("</", close + 2);
            if (close == std::string_view::npos) return html.size();
            i = close;
            continue;
        }
        if (InSet(name, {"area",  "base",  "br",       "col",      "embed", "hr",   "img",  "input",
                         "link",  "meta",  "param",    "source",   "track", "wbr",  "p",    "li",
                         "dt",    "dd",    "option",   "optgroup", "tr",    "td",   "th",   "thead",
                         "tbody", "tfoot", "colgroup", "caption",  "html",  "head", "body", "frame"}))
            continue;
        if (++depth > maxDepth) return i;
    }
    return html.size();
}

}  // namespace

std::string CleanTitle(std::string_view text) {
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A no-break space ("&nbsp;", UTF-8 C2 A0) is a blank in a title too.
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            ++i;
            blank = true;
            continue;
        }
        bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '"';
        if (space) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

PageContent ReadPage(std::string_view html) {
    PageContent page;
    // The parser's time and stack grow with the nesting: a page nested
    // absurdly deep is read up to where it becomes so.
    std::size_t bound = NestingBound(html, kMaxNesting);
    if (bound < html.size()) {
        page.cut = true;
        html = html.substr(0, bound);
    }
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    if (!output) return page;
    Walk(output->root, page);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return page;
}

}  // namespace qv
