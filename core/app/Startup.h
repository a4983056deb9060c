#pragma once
// The main window's initialization, in its fixed order.
#include <string>
#include <vector>

namespace qv {

struct Program;

struct StartupOptions {
    std::string programDir;            // the working directory
    std::vector<std::string> arguments;  // after the program name
};

void InitializeMainWindow(Program& program, const StartupOptions& options);

}  // namespace qv
