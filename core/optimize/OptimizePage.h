#pragma once
// The page optimizer: five numbered copies of one HTML page beside it, for
// the user to upload. Existing copies are never replaced.
#include <string>

namespace qv {

struct Program;

inline constexpr int kMirrorCount = 5;
inline constexpr const char* kHtmlPageFilter = "HTML Pages (*.htm,*.html)|*.htm;*.html|All Files (*.*)|*.*||";

// The path of mirror `n` (1..5): the number, as two digits, before the last
// "." of the file name, or at the end of a name without one. Folder names are
// never touched.
std::string MirrorPath(const std::string& sourcePath, int n);

// Copies the page line by line into each mirror that does not exist yet, every
// line ended by CR LF. Returns how many mirrors were written.
int WriteMirrors(const std::string& sourcePath);

// Every click on the main window's "Optimize" toggle.
void OptimizePage(Program& program);

}  // namespace qv
