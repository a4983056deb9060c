#pragma once
// Finding the user's web browser. The Browser setting names one of two
// lookups: "Internet Explorer" is the desktop's default browser opener
// ($BROWSER, else xdg-open), "Netscape Navigator" is Firefox (firefox or
// firefox-esr on PATH). An environment variable replaces either lookup
// outright, so that tests and unusual desktops can name the program.
#include <string>
#include <string_view>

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
// installed, or else (for Firefox) the default browser; otherwise 0 and
// `browserPath` emptied.
int FindBrowser(const std::string& key, std::string& browserPath);

// The program that opens a folder in the desktop's file manager: the one
// named by QUORVANTIX_FILE_MANAGER (tests), else xdg-open. 1 and its path
// when installed; otherwise 0 and `path` emptied.
inline constexpr const char* kFileManagerVariable = "QUORVANTIX_FILE_MANAGER";
int FindFileManager(std::string& path);

// Only http and https addresses are handed to the browser: another scheme
// (file:, javascript:, a program's own) or a text that could be read as an
// option is not.
bool IsWebAddress(const std::string& text);

// A local document as the browser's argument: its absolute path, which never
// begins with "-". Empty when there is none.
std::string DocumentArgument(const std::string& path);

// Every byte but letters, digits and "-._~" as %XX, for a value put into the
// query of an address.
std::string PercentEncode(std::string_view text);

}  // namespace qv
