#pragma once
// Reads one HTML page with a real HTML5 parser: every link a browser would
// follow from it (a and area href, frame and iframe src), the base element,
// and the title as the checklist shows it.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Elements nested deeper than this are not read (no real page comes near).
inline constexpr int kMaxNesting = 2000;

struct PageContent {
    bool cut = false;                // the page nested too deep and was read only up to there
    std::vector<std::string> links;  // attribute values as written, in page order
    std::string base;                // href of the first base element, or empty
    bool hasTitle = false;
    std::string title;  // entities decoded, white space runs made one blank,
                        // double quotes made blanks, trimmed
};

PageContent ReadPage(std::string_view html);

// White space runs to one blank, double quotes to blanks, ends trimmed.
std::string CleanTitle(std::string_view text);

}  // namespace qv
