// qv-sitedb: turns a plain, reviewable site database into the stored form the
// program reads (encode), back again (decode), and loads a stored file
// through the program's own loader to report what it would see (check).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleUi.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sitedb/SiteDatabase.h"
#include "sitedb/SiteDbText.h"
#include "state/Program.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  qv-sitedb encode [PLAIN [STORED]]   plain lines -> stored form (standard input/output by default)\n"
    "  qv-sitedb decode [STORED [PLAIN]]   stored form -> plain lines\n"
    "  qv-sitedb check FILE [--site-types \"SE WN ...\"] [--adult-only] [--logs DIR]\n"
    "                                      load FILE as the program does and report what it holds\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool ReadInput(const std::string& path, std::string& text) {
    // An empty path means standard input. Only bad() counts as failure, so empty input still
    // succeeds.
    if (path.empty()) {
        std::ostringstream all;
        all << std::cin.rdbuf();
        text = all.str();
        return !std::cin.bad();
    }
    return qv::ReadWholeFile(path, text);
}

// The whole output or nothing: a file is written beside its final name and
// renamed into place.
bool WriteOutput(const std::string& path, const std::string& text) {
    if (path.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushing here surfaces a write failure, such as a closed pipe, in the exit status.
        return std::fflush(stdout) == 0;
    }
    std::string temp = path + ".part";
    if (!qv::WriteWholeFile(temp, text)) {
        qv::DeleteFileIfPresent(temp);
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        qv::DeleteFileIfPresent(temp);
        return false;
    }
    return true;
}

int Convert(bool encode, const std::vector<std::string>& args) {
    // No arguments read standard input and write standard output; a single argument names only the
    // input.
    if (args.size() > 2) return Usage();
    std::string in = args.size() > 0 ? args[0] : "";
    std::string out = args.size() > 1 ? args[1] : "";
    std::string text;
    if (!ReadInput(in, text)) {
        std::fprintf(stderr, "qv-sitedb: cannot read %s\n", in.empty() ? "standard input" : in.c_str());
        return 1;
    }
    qv::SiteDbConversion result = encode ? qv::EncodeSiteDatabase(text) : qv::DecodeSiteDatabase(text);
    // Warnings are printed even when the conversion succeeds. Errors are printed only when it
    // fails, and then no output is written.
    for (const auto& w : result.warnings) std::fprintf(stderr, "qv-sitedb: warning: %s\n", w.c_str());
    if (!result.ok) {
        for (const auto& e : result.errors) std::fprintf(stderr, "qv-sitedb: error: %s\n", e.c_str());
        std::fprintf(stderr, "qv-sitedb: nothing written\n");
        return 1;
    }
    if (!WriteOutput(out, result.output)) {
        std::fprintf(stderr, "qv-sitedb: cannot write %s\n", out.empty() ? "standard output" : out.c_str());
        return 1;
    }
    return 0;
}

int Check(const std::vector<std::string>& args) {
    std::string file;
    std::optional<std::string> siteTypes;  // given empty, it is an empty filter
    std::string logsDir;
    bool adultOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // The first argument that does not start with "--" is the file; a second one, an unknown
        // option or an option with no value brings the usage message.
        if (args[i] == "--site-types" && i + 1 < args.size())
            siteTypes = args[++i];
        else if (args[i] == "--adult-only")
            adultOnly = true;
        else if (args[i] == "--logs" && i + 1 < args.size())
            logsDir = args[++i];
        else if (file.empty() && args[i].rfind("--", 0) != 0)
            file = args[i];
        else
            return Usage();
    }
    if (file.empty()) return Usage();

    qv::tools::ConsoleUi ui;
    qv::SystemClock clock;
    qv::Program program(ui, clock);
    // Applied only when the option is given, so omitting it keeps the Program's own setting, while
    // an empty value sets an empty filter.
    if (siteTypes) program.state.Global.SiteTypes = *siteTypes;
    program.state.AdultSitesOnly = adultOnly ? 1 : 0;
    if (!logsDir.empty()) {
        // The program's own traces: SPDRLOG.WRI and the "DUP: " lines of DEBUG.WRI.
        qv::EnsureDirectory(logsDir);
        program.state.LogsDir = logsDir;
        program.state.DebugLogPath = qv::JoinPath(logsDir, "DEBUG.WRI");
        program.state.SiteLog = 1;
        program.state.DebugLog = 1;
    }

    qv::SiteLoadStats stats;
    auto start = std::chrono::steady_clock::now();
    // Loads through the same Program state the options changed above, with a console Ui in place
    // of dialogs.
    int read = qv::LoadSiteDatabase(program, file, nullptr, &stats);
    auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!read) {
        // Only a missing file is named here; any other load failure just sets the exit status to
        // 1.
        if (!qv::FileExists(file)) std::fprintf(stderr, "qv-sitedb: %s: no such file\n", file.c_str());
        return 1;
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("file: %s\n", file.c_str());
    std::printf("records in SiteList: %d\n", program.sites.Count());
    std::printf("names listed: %d\n", stats.listed);
    std::printf("duplicates dropped: %d\n", stats.duplicates);
    // notEntered includes the dropped duplicates, so they are subtracted. For example, 12 not
    // entered with 5 duplicates prints 7.
    std::printf("other records not entered: %d\n", stats.notEntered - stats.duplicates);
    std::printf("lines ignored (1 to 50 characters): %d\n", stats.ignoredLines);
    std::printf("keyword-check entries: %d\n", stats.keywordCheck);
    std::printf("stopped at the 5,000-record limit: %s\n", stats.reachedCap ? "yes" : "no");
    std::printf("ended at an empty line: %s\n", stats.endedAtEmptyLine ? "yes" : "no");
    std::printf("load time: %.1f ms\n", elapsed);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes.
    std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    // Everything after the command goes to the chosen subcommand, which does its own argument
    // checks.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "encode") return Convert(true, args);
    if (command == "decode") return Convert(false, args);
    if (command == "check") return Check(args);
    return Usage();
}
