#include "deep/PageReader.h"

#include <gumbo.h>
#include <strings.h>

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
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    if (!output) return page;
    Walk(output->root, page);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return page;
}

}  // namespace qv
