/*
 * Reads the lines of the branding file into state.Branding. Every entry is first reset to "NULL",
 * so any line the file lacks keeps that value.
 */
#include "app/Branding.h"

#include <fstream>

#include "platform/Paths.h"
#include "state/ProgramState.h"

namespace qv {

int ReadBranding(ProgramState& state, const std::string& path) {
    for (auto& line : state.Branding) line = "NULL";
    if (!FileExists(path)) return 0;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::string line;
        for (size_t i = 0; i < state.Branding.size() && std::getline(in, line); ++i) {
            // Removing a trailing CR makes CRLF files read the same as LF files.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            state.Branding[i] = line;
        }
    }
    state.AdultSitesOnly = state.Branding[2].compare(0, 6, "Darnop") == 0 ? 1 : 0;
    state.Global.SmtpServer = state.Branding[5];
    return 1;
}

}  // namespace qv
