#pragma once
// The distributor's texts in sysconfig.qvs: ten lines read into Branding.
#include <string>

namespace qv {

struct ProgramState;

// Returns 1 when the file exists, else 0 (every line then stays "NULL").
int ReadBranding(ProgramState& state, const std::string& path);

}  // namespace qv
