#pragma once
// The checks run before a profile is submitted or saved: the profile must be
// complete, then it is captured and every chosen site's request is built.

namespace qv {

struct Program;

extern const char* const kSmartCheckQuestion;

// Returns the number of sites that will be submitted; 0 refuses the run.
int RunPreSubmissionChecks(Program& program);

}  // namespace qv
