/*
 * Converts between pages and checklist lines and judges retrieved titles. CheckListLine joins a
 * title and a URL, and ParseCheckListLine splits the line again, searching from the right so that
 * brackets inside a title do not end it early.
 */
#include "deep/DeepElement.h"

#include <cctype>

namespace qv {

namespace {

// Only blanks are removed; tabs and other white space stay.
std::string Trim(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    return text.substr(begin, end - begin);
}

bool WordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string ShownTitle(const std::string& fullTitle) {
    // For example, a 70-character title becomes its first 60 characters and "...", 63 in all,
    // while a title of 65 characters is kept whole.
    if (fullTitle.size() <= 65) return fullTitle;
    return fullTitle.substr(0, 60) + "...";
}

bool IsErrorPageTitle(const std::string& title) {
    if (title.find("404") != std::string::npos) return true;
    std::string lower;
    for (char c : title) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // Each "not" must start a word, be followed by at least one white-space character and then
    // "found" ending a word. "Page Not  Found!" matches, while "Nothing found" and "not
    // foundation" do not.
    for (std::size_t pos = 0; (pos = lower.find("not", pos)) != std::string::npos; ++pos) {
        if (pos > 0 && WordChar(lower[pos - 1])) continue;
        std::size_t next = pos + 3;
        if (next >= lower.size() || !std::isspace(static_cast<unsigned char>(lower[next]))) continue;
        while (next < lower.size() && std::isspace(static_cast<unsigned char>(lower[next]))) ++next;
        if (lower.compare(next, 5, "found") != 0) continue;
        std::size_t after = next + 5;
        if (after == lower.size() || !WordChar(lower[after])) return true;
    }
    return false;
}

std::string CheckListLine(const std::string& title, const std::string& url) {
    return title + " ( " + url + " )";
}

DeepElement ParseCheckListLine(const std::string& line) {
    DeepElement element;
    std::size_t a = line.rfind("( http://");
    std::size_t s = line.rfind("( https://");
    // The later of the two markers wins, so the URL is the last one on the line.
    if (s != std::string::npos && (a == std::string::npos || s > a)) a = s;
    std::size_t close = line.rfind(')');
    if (a == std::string::npos) {
        element.Url = Trim(line.substr(0, close == std::string::npos ? line.size() : close));
        return element;
    }
    element.Title = Trim(line.substr(0, a > 0 ? a - 1 : 0));
    // When there is no ")" after the marker, the URL runs to the end of the line.
    std::size_t end = close == std::string::npos || close < a ? line.size() : close;
    element.Url = Trim(line.substr(a + 1, end - a - 1));
    return element;
}

}  // namespace qv
