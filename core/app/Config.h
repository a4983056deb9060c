#pragma once
// spider.cfg: the user's identity, browser, site-type filter, connection
// speed and proxy, fifteen CR LF lines kept across starts.
#include <cstddef>
#include <string>

namespace qv {

struct Program;

inline constexpr const char* kConfigFileName = "spider.cfg";
// The first line; the reader skips it whatever it holds.
inline constexpr const char* kConfigSectionLine = "[UserInfo]";
// A line and its CR LF fit in 80 bytes.
constexpr std::size_t kMaxConfigValue = 78;

// Sets the defaults, then reads the file at ConfigPath into Global and shows
// the identity and browser on the personal page. 1 when the file was read,
// 0 when it is missing or cannot be opened (the defaults then stand).
int ReadConfig(Program& program);

// Deletes the file at ConfigPath and writes the fifteen lines from Global.
// 1 when the file was written, 0 when it could not be.
int WriteConfig(Program& program);

// Tells the user that spider.cfg could not be written, so that a lost
// setting never passes unnoticed.
void ReportConfigWriteFailure(Program& program);

// A value as it is stored on its line: cut at its first line break (a value
// is one line) and then to at most 78 bytes, never inside a UTF-8 character.
std::string ConfigLineValue(const std::string& value);

}  // namespace qv
