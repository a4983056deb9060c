#pragma once
// The errors-found step at the end of an interactive run.
#include <string>

namespace qv {

struct Program;

// Asks whether to display the run's error log (or mail it to support); on
// "YES!" opens it in the browser.
void ShowErrorsFound(Program& program, const std::string& errorLogPath);

}  // namespace qv
