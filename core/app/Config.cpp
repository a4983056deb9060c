/*
 * Reads and writes the configuration file, one value per line. ReadConfig first resets the user
 * fields to defaults, so a missing file still leaves known values. It then reads the lines in a
 * fixed order and shows name, e-mail and browser in the main window. WriteConfig deletes the old
 * file and writes the same order again through AppendToFile, with each value cut by
 * ConfigLineValue.
 */
#include "app/Config.h"

#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/AppendToFile.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {

namespace {

// Reads the next line without its line end; a missing line reads as empty.
std::string NextLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) return {};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The decimal number at the start of the line, as the C library reads it;
// 0 when there is none. Out-of-range numbers are clamped (they are no valid
// speed either way).
int32_t LeadingNumber(const std::string& line) {
    // For example, "256 kbps" reads as 256 and "fast" reads as 0.
    long long value = std::strtoll(line.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Bytes of the form 10xxxxxx continue a multi-byte UTF-8 character.
bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string ConfigLineValue(const std::string& value) {
    // Cutting at the first CR or LF keeps a value from spilling into the next line of the file.
    std::string line = value.substr(0, value.find_first_of("\r\n"));
    if (line.size() <= kMaxConfigValue) return line;
    std::size_t cut = kMaxConfigValue;
    // Step back to the first byte of the character that would be split.
    while (cut > 0 && IsUtf8Continuation(line[cut])) --cut;
    line.resize(cut);
    return line;
}

int ReadConfig(Program& program) {
    GlobalRecord& g = program.state.Global;
    const GlobalRecord defaults;
    g.LastName = defaults.LastName;
    g.FirstName = defaults.FirstName;
    g.MiddleName = defaults.MiddleName;
    g.EMail = defaults.EMail;
    g.Reserved1 = defaults.Reserved1;
    g.Reserved2 = defaults.Reserved2;
    // Browser and site types get fixed values here rather than the defaults.
    g.Browser = "Internet Explorer";
    g.SiteTypes = kAllSiteTypes;
    g.PageTypes = kDefaultPageTypes;

    const std::string& path = program.state.ConfigPath;
    if (path.empty() || !FileExists(path)) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;

    // The first line is the section header and is skipped.
    NextLine(in);
    g.FirstName = NextLine(in);
    g.MiddleName = NextLine(in);
    g.LastName = NextLine(in);
    g.EMail = NextLine(in);
    g.Reserved2 = NextLine(in);
    g.Reserved1 = NextLine(in);
    g.Browser = NextLine(in);
    g.SiteTypes = NextLine(in);
    // An empty site-types line becomes a space followed by all site types.
    if (g.SiteTypes.empty()) g.SiteTypes = std::string(" ") + kAllSiteTypes;
    g.ConnectionSpeed = LeadingNumber(NextLine(in));
    g.ProxyServer = NextLine(in);
    // Only an empty proxy line skips reading the port line. A written "NO_PROXY" is not empty, so
    // its port line is still read.
    if (g.ProxyServer.empty()) {
        g.ProxyServer = "NO_PROXY";
        g.ProxyPort = "0";
    } else {
        g.ProxyPort = NextLine(in);
    }
    // The speed is normalized only after all the lines have been read.
    g.ConnectionSpeed = NormalizeConnectionSpeed(g.ConnectionSpeed);

    Form& form = program.MainForm();
    form.SetText(ctl::UserFirstName, g.FirstName);
    form.SetText(ctl::UserMiddleName, g.MiddleName);
    form.SetText(ctl::UserLastName, g.LastName);
    form.SetText(ctl::UserEMail, g.EMail);
    ListBox& browsers = form.List(ctl::BrowserList);
    // The browser is matched by prefix; if nothing matches, the current selection stays as it was.
    int entry = browsers.FindPrefix(g.Browser);
    if (entry >= 0) browsers.SetCurrentSelection(entry);
    return 1;
}

int WriteConfig(Program& program) {
    const GlobalRecord& g = program.state.Global;
    const std::string& path = program.state.ConfigPath;
    // If there is no path, or the old file cannot be deleted, nothing is written and the result is
    // 0.
    if (path.empty() || !DeleteFileIfPresent(path)) return 0;
    const std::string lines[] = {
        kConfigSectionLine, g.FirstName, g.MiddleName, g.LastName,   g.EMail,
        g.Reserved2,        g.Reserved1, g.Browser,    g.SiteTypes,  std::to_string(g.ConnectionSpeed),
        g.ProxyServer,      g.ProxyPort, "[ProgInfo]", kProgramDate, kProgramVersion};
    std::string text;
    for (const std::string& line : lines) {
        text += ConfigLineValue(line);
        text += "\r\n";
    }
    // The return value is AppendToFile's result for the whole text written in one append.
    return AppendToFile(path, text, program.clock);
}

void ReportConfigWriteFailure(Program& program) {
    program.ui.MessageBox("Could not write the configuration file " + program.state.ConfigPath + ".",
                          kMainWindowCaption, MessageIcon::Stop);
}

}  // namespace qv
