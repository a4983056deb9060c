// engine_soak: one long submission run against the practice server with a
// random mix of outcomes, then a check of everything the run left behind:
// every site has exactly one row in the submission log, every failed site one
// error line and one entry in the failure profile, the counts add up, and the
// memory stays flat while the run goes on.
//
//   engine_soak --http 127.0.0.1:PORT --smtp 127.0.0.1:PORT [--sites 5000]
//               [--seed 1] [--dir DIR]
//
// The mix: quick successes, 404s, refused connections (port 1), slow answers,
// trickling answers and mails. run-soak.sh starts qv-practice for it.
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HeadlessUi.h"
#include "app/Application.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/ProgramState.h"
#include "submit/RunSubmission.h"
#include "submit/ThreadWindow.h"

namespace {

// The http and smtp values are host:port without a scheme. The seed fixes the random mix of
// outcomes.
struct Options {
    std::string http;  // 127.0.0.1:PORT
    std::string smtp;  // 127.0.0.1:PORT
    int sites = 5000;
    unsigned seed = 1;
    std::string dir;
};

// The order of Kind must match kKindNames and kShares entry by entry, because the code casts
// between the distribution's index, the Kind and the name.
enum class Kind { Success, Missing, Refused, Slow, Trickle, Mail };
const char* const kKindNames[] = {"success", "404", "refused", "slow", "trickling", "mail"};
// Shares of the mix, in percent.
const int kShares[] = {40, 15, 10, 10, 10, 15};

// Only 404s and refused connections are expected to fail. Slow, trickling and mail sites are
// expected to succeed.
bool ExpectedGood(Kind k) {
    return k != Kind::Missing && k != Kind::Refused;
}

// The second number in statm is the count of resident pages, multiplied here by the page size in
// KB. For example, 5000 pages of 4 KB give 20000 KB.
long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// atol skips the spaces after the six characters of "VmHWM:" and stops at " kB". The result is 0
// when the line is absent.
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

std::string ReadAll(const std::string& path) {
    std::string text;
    qv::ReadWholeFile(path, text);
    return text;
}

// This returns the last matching entry in directory order, or an empty string when there is none.
// The comparison is case-sensitive, so ".HTM" and ".htm" differ.
std::string OnlyFile(const std::string& dir, const std::string& extension) {
    std::string found;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == extension) found = e.path().string();
    return found;
}

// The count does not overlap: each search resumes just past the previous match.
int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

// Arguments are walked in pairs. A last name without a value makes the argument count odd, so argc
// is even; that case is rejected after the loop.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--http")
            o.http = value;
        else if (name == "--smtp")
            o.smtp = value;
        else if (name == "--sites")
            o.sites = std::atoi(value);
        else if (name == "--seed")
            o.seed = static_cast<unsigned>(std::atoi(value));
        else if (name == "--dir")
            o.dir = value;
        else
            return false;
    }
    if (argc % 2 == 0) return false;
    // Loopback only: thousands of requests never go anywhere else.
    return o.http.rfind("127.0.0.1:", 0) == 0 && o.smtp.rfind("127.0.0.1:", 0) == 0 && o.sites > 0 &&
           o.sites <= qv::kMaxSites;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: engine_soak --http 127.0.0.1:PORT --smtp 127.0.0.1:PORT [--sites N] [--seed S] "
                     "[--dir DIR]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_ALL);
    if (options.dir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-soak-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return 1;
        options.dir = pattern;
    }
    std::filesystem::create_directories(options.dir);

    // The same seed always gives the same sequence of kinds, so a failing run can be repeated
    // exactly.
    std::mt19937 random(options.seed);
    // The shares are used as weights, so index 0 (success) is drawn about 40% of the time, index 1
    // (404) about 15%, and so on.
    std::discrete_distribution<int> pick(std::begin(kShares), std::end(kShares));
    std::vector<std::pair<std::string, Kind>> sites;
    std::map<Kind, int> mix;
    int problems = 0;
    // Every problem is counted, but only the first 20 are printed.
    auto problem = [&problems](const std::string& text) {
        if (++problems <= 20) std::printf("PROBLEM: %s\n", text.c_str());
    };

    qv::bench::HeadlessUi ui;
    // The Application is held by pointer so it can be destroyed on purpose before
    // curl_global_cleanup.
    auto program = std::make_unique<qv::Application>(ui, qv::DefaultClock());
    qv::SetProgramPaths(program->state, options.dir);
    qv::EnsureDirectory(program->state.LogsDir);
    qv::EnsureDirectory(program->state.ErrorsDir);
    program->state.Global.EMail = "owner@example.com";
    program->state.Global.SmtpServer = options.smtp;
    program->state.Global.ConnectionSpeed = 256;  // 30 slots
    program->MainForm().SetText(qv::ctl::Url, "http://www.example-shop.com/soak.htm");

    const std::string base = "http://" + options.http;
    for (int i = 0; i < options.sites; ++i) {
        Kind kind = static_cast<Kind>(pick(random));
        ++mix[kind];
        char name[48];
        // The index makes each name unique. For example, i = 42 with the slow kind gives "Soak
        // 00042 slow".
        std::snprintf(name, sizeof name, "Soak %05d %s", i, kKindNames[static_cast<int>(kind)]);
        auto site = std::make_unique<qv::SiteRecord>();
        site->Fields.fill(" ");
        site->Fields[qv::field::Name] = name;
        std::string target = "s" + std::to_string(i);
        std::string url;
        switch (kind) {
            case Kind::Success: url = base + "/submit/" + target; break;
            case Kind::Missing: url = base + "/missing/" + target; break;
            // Nothing listens on port 1 of loopback, so the connection is refused.
            case Kind::Refused: url = "http://127.0.0.1:1/submit/" + target; break;
            case Kind::Slow: url = base + "/slow/" + target; break;
            case Kind::Trickle: url = base + "/trickle/" + target; break;
            case Kind::Mail: break;
        }
        // Mail sites get no RequestUrl. Their target is a mailto address, and their body is
        // CRLF-separated lines.
        if (kind == Kind::Mail) {
            site->Fields[qv::field::Method] = "MAILTO";
            site->Fields[qv::field::ActionUrl] = "mailto:" + target + "@practice.quorvantix.example";
            site->RequestBody = "Title=Soak\r\nURL=http://www.example-shop.com/soak.htm\r\n";
        } else {
            // Odd indexes use POST and even ones GET, so every kind is exercised with both
            // methods.
            bool post = i % 2 == 1;
            site->Fields[qv::field::Method] = post ? "POST" : "GET";
            site->Fields[qv::field::ActionUrl] = url;
            site->RequestUrl = url;
            site->RequestBody = post ? "title=Soak&url=http%3A%2F%2Fwww.example-shop.com%2F" : " ";
        }
        site->Selected = 1;
        sites.emplace_back(name, kind);
        program->sites.Add(std::move(site));
    }

    // Resident memory while the run goes on, sampled about once a second.
    std::vector<std::pair<int, long>> samples;  // (sites done, KB)
    auto lastSample = std::chrono::steady_clock::now();
    // The hook runs on each message pump during the run but takes at most one sample per second.
    // The number of sites done is worked out from the thread window's ToGo text.
    ui.onPump = [&] {
        auto now = std::chrono::steady_clock::now();
        if (now - lastSample < std::chrono::seconds(1)) return;
        lastSample = now;
        int toGo = std::atoi(program->threadWindow.GetForm().Text(qv::twc::ToGo).c_str());
        samples.emplace_back(options.sites - toGo, ResidentKb());
    };

    auto start = std::chrono::steady_clock::now();
    qv::RunSummary summary = qv::RunSubmission(*program, program->threadWindow, options.sites);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Clearing the hook stops later pumps from adding samples.
    ui.onPump = nullptr;

    // What the run left behind.
    std::string submitLog = ReadAll(summary.submitLog);
    std::string errorLog = ReadAll(OnlyFile(program->state.ErrorsDir, ".HTM"));
    std::string profile = ReadAll(OnlyFile(program->state.ErrorsDir, ".qv2"));
    int rows = 0, expectedFailures = 0, unexpected = 0;
    // For each site, the code counts its success rows (name at the line end or followed by another
    // cell), its failure rows, its anchors in the error log and its lines in the profile.
    for (const auto& [name, kind] : sites) {
        int good = CountOf(submitLog, "SUCCESSFUL:<TD>" + name + "\r\n") +
                   CountOf(submitLog, "SUCCESSFUL:<TD>" + name + "<TD>");
        int failed = CountOf(submitLog, "\">FAILED:</FONT><TD>" + name + "\r\n");
        int errorLines = CountOf(errorLog, "<A NAME=\"" + name + "\">");
        int profileEntries = CountOf(profile, "\r\n" + name + "\r\n");
        rows += good + failed;
        // Each site must have exactly one row, success or failure.
        if (good + failed != 1) problem(name + ": " + std::to_string(good + failed) + " rows");
        // A failure row must be matched by one error line and one profile entry, and a success
        // must have neither.
        if (errorLines != failed || profileEntries != failed)
            problem(name + ": " + std::to_string(errorLines) + " error lines, " +
                    std::to_string(profileEntries) + " failure-profile entries for " +
                    std::to_string(failed) + " failure rows");
        if (!ExpectedGood(kind)) ++expectedFailures;
        // Verdicts that differ from the kind's expectation are counted and printed, but they do
        // not count as problems.
        if ((good == 1) != ExpectedGood(kind)) ++unexpected;
    }
    if (summary.done != options.sites) problem("done " + std::to_string(summary.done));
    if (summary.done != summary.good + summary.failed) problem("done is not good + failed");
    if (rows != summary.done)
        problem("rows " + std::to_string(rows) + " for done " + std::to_string(summary.done));

    // Flat memory: from a quarter of the run to its end the resident size
    // grows by less than 16 MB.
    long early = 0, late = 0;
    // early is the first sample taken at or after a quarter of the run; late is the last sample.
    // With 5000 sites, early is the first sample with at least 1250 done.
    for (const auto& [done, kb] : samples) {
        if (!early && done >= options.sites / 4) early = kb;
        late = kb;
    }
    // If no sample was taken after the first quarter, early stays 0 and the memory check is
    // skipped. The limit of 16 × 1024 KB is 16 MB.
    if (early && late - early > 16 * 1024)
        problem("memory grew from " + std::to_string(early) + " KB to " + std::to_string(late) + " KB");

    // The value slots=30 is printed as a fixed figure to match the speed of 256 set above.
    std::printf("sites=%d slots=30 seed=%u\n", options.sites, options.seed);
    for (const auto& [kind, n] : mix) std::printf("mix_%s=%d\n", kKindNames[static_cast<int>(kind)], n);
    std::printf("done=%d good=%d failed=%d expected_failures=%d verdicts_unlike_expected=%d\n", summary.done,
                summary.good, summary.failed, expectedFailures, unexpected);
    // These are totals over the whole run: anchors that start a table row, and profile lines that
    // start with "Soak ".
    std::printf("rows=%d error_lines=%d profile_entries=%d\n", rows, CountOf(errorLog, "<TR><TD><A NAME=\""),
                CountOf(profile, "\r\nSoak "));
    std::printf("run_s=%.1f\n", seconds);
    std::printf("rss_at_quarter_kb=%ld rss_at_end_kb=%ld peak_rss_kb=%ld samples=%zu\n", early, late,
                PeakResidentKb(), samples.size());
    std::printf("problems=%d\n", problems);
    std::printf("dir=%s\n", options.dir.c_str());
    // The Application is destroyed before curl_global_cleanup.
    program.reset();
    curl_global_cleanup();
    return problems == 0 ? 0 : 1;
}
