#pragma once
// The command line: logging options and the unattended profile and batch runs.
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct ProgramState;

// Each argument is compared on its own, exactly and case-sensitively; the
// effects add up. Returns the profile path of the last "/PROFILE=" argument.
std::optional<std::string> ApplyCommandLine(ProgramState& state, const std::vector<std::string>& arguments);

// The batch file of the last "/BATCH=" argument, compared like "/PROFILE=".
std::optional<std::string> BatchFileArgument(const std::vector<std::string>& arguments);

// A profile or a batch to run without a person at the screen.
bool IsUnattendedCommandLine(const std::vector<std::string>& arguments);

}  // namespace qv
