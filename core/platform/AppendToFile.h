#pragma once
// The one routine through which logs and other text files are appended:
// each piece opens the file exclusively, writes at its end and closes it, so
// several threads can write one file without a lock of their own.
#include <string>

namespace qv {

class Clock;

constexpr int kAppendTries = 5;
constexpr int kAppendRetryWaitMs = 1000;

// 1 when the text was written, 0 when the file could not be opened in five
// tries (1,000 ms apart, through the clock). Bytes are written as given.
int AppendToFile(const std::string& path, const std::string& text);
int AppendToFile(const std::string& path, const std::string& text, Clock& clock);

}  // namespace qv
