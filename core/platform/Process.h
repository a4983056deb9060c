#pragma once
// Starting another program without waiting for it. The program gets an
// argument vector; nothing ever passes through a shell.
#include <string>
#include <vector>

namespace qv {

// Starts `program` with `arguments` (not counting argv[0]) and returns the
// process id, or -1 when it could not be started. The child is reaped in the
// background so that it never lingers as a zombie.
int StartProcess(const std::string& program, const std::vector<std::string>& arguments);

// Looks `name` up on PATH (or takes it as is when it holds a '/');
// empty when no executable file is found.
std::string FindExecutable(const std::string& name);

}  // namespace qv
