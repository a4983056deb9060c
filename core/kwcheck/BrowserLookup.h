#pragma once
// Finding the user's web browser. The Browser setting names one of two
// lookups: "Internet Explorer" is the desktop's default browser opener
// ($BROWSER, else xdg-open), "Netscape Navigator" is Firefox (firefox or
// firefox-esr on PATH). An environment variable replaces either lookup
// outright, so that tests and unusual desktops can name the program.
#include <string>

namespace qv {

inline constexpr const char* kDefaultBrowserKey = "default-browser";
inline constexpr const char* kFirefoxKey = "firefox";
// Replace the lookups: a path or a program name on PATH. When set, nothing
// else is tried.
inline constexpr const char* kDefaultBrowserVariable = "QUORVANTIX_BROWSER_IE";
inline constexpr const char* kFirefoxVariable = "QUORVANTIX_BROWSER_NETSCAPE";

// The lookup key of a Browser setting; empty for any other text (its lookup
// fails).
std::string BrowserKeyFor(const std::string& browser);

// 1 and the executable's path in `browserPath` when the key's browser is
// installed; otherwise 0 and `browserPath` emptied.
int FindBrowser(const std::string& key, std::string& browserPath);

}  // namespace qv
