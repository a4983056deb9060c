#pragma once
// The keyword check page: the browser opens the chosen search site's check
// address with the typed keyword appended. The same handler opens a document
// (an error log) in the browser when one is given.
#include <string>

namespace qv {

struct Program;

inline constexpr const char* kMustSelectMessage = "You Must Select to check against...";
// Followed by the site's name, when its check address is not http or https.
inline const std::string kNotAWebAddressMessage = "The check address is not a web address: ";

// The "Check" button (with an empty document) and the error log display.
// Finds the browser of the Browser setting ("Could Not Find " + Browser when
// there is none); with `browserDocument` not empty starts it on that file,
// otherwise on the CheckUrl of the site selected in the list followed by the
// keyword, percent-encoded. True when a browser process was started.
bool OnKeywordCheck(Program& program, const std::string& browserDocument = std::string());

}  // namespace qv
