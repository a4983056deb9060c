#pragma once
// The snapshot of the profile a run works from, taken from the main window
// once the pre-submission checks have passed.
#include <string>

namespace qv {

class Form;
struct ProgramState;

// The main-window field each ProfileValues entry is read from.
int ProfileValueControl(int index);

void CaptureProfile(ProgramState& state, Form& mainForm);

// Percent-encodes every byte except ASCII letters, digits, "." and "+".
std::string EncodeFormValue(const std::string& text);

// Each line break (CR LF, LF or CR) as one blank: a profile line and a mail
// target's "name=value" line cannot carry one.
std::string LineBreaksToBlanks(const std::string& text);

// Reverses EncodeFormValue: each "%XX" back to its byte.
std::string DecodeFormValue(const std::string& text);

// Leading and trailing white space removed.
std::string TrimWhiteSpace(const std::string& text);

}  // namespace qv
