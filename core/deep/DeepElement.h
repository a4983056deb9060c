#pragma once
// One page of a deep run and the rules that turn a retrieved title into the
// line the checklist shows and back.
#include <string>
#include <vector>

namespace qv {

struct DeepElement {
    std::string Url;
    std::string Title;      // shown in the checklist and submitted
    std::string FullTitle;  // the whole title as retrieved; empty after the checklist
    // The page's Last-Modified answer when there was one, kept with the page
    // for whoever wants to tell search engines what changed.
    std::string LastModified;
};

// The title as listed: at most 65 characters, else the first 60 and "...".
std::string ShownTitle(const std::string& fullTitle);

// An error page's title: it holds "404" or the words "not found" (any letter
// case, any blanks between them). A title that merely holds "not" is none.
bool IsErrorPageTitle(const std::string& title);

// "Title ( URL )".
std::string CheckListLine(const std::string& title, const std::string& url);

// A checklist line back into a page: the title before " ( http://" or
// " ( https://" (the last one), the URL up to the last ")". A line without
// such a URL gives an empty title and the text before its last ")".
DeepElement ParseCheckListLine(const std::string& line);

}  // namespace qv
