// engine_bench: times one submission run of many HTTP targets that each
// answer after a fixed delay, and reports the wall time against the ideal
// (sites / slots x delay) and the peak memory of the process.
//
//   engine_bench --base-url http[s]://127.0.0.1:PORT/slow/ [--sites 1000]
//                [--delay-ms 300] [--speed 256] [--dir DIR] [--extra-ca PEM]
//
// Site i is a GET of BASE-URL + "bench" + i. The targets must be on
// 127.0.0.1; run-engine-bench.sh starts qv-practice with --slow-ms for that.
#include <curl/curl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Application.h"
#include "net/TlsTrust.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/ProgramState.h"
#include "submit/RunSubmission.h"
#include "submit/ThreadWindow.h"
#include "ui/Ui.h"

namespace {

// Nobody is there to answer: every question is declined, every modal dialog
// cancelled, and there are no window messages to pump.
class HeadlessUi final : public qv::Ui {
public:
    // Only a box whose sole button is Ok is answered Ok. Any other set of buttons is answered No.
    qv::MessageAnswer MessageBox(const std::string&, const std::string&, qv::MessageIcon,
                                 qv::MessageButtons buttons) override {
        return buttons == qv::MessageButtons::Ok ? qv::MessageAnswer::Ok : qv::MessageAnswer::No;
    }
    std::optional<std::string> FileDialog(const qv::FileDialogRequest&) override { return std::nullopt; }
    int RunModal(qv::DialogModel&) override { return qv::IDCANCEL; }
    bool OpenModeless(qv::DialogModel&) override { return true; }
    void CloseModeless(qv::DialogModel&) override {}
    void PumpMessages() override {}
};

struct Options {
    std::string baseUrl;
    // The number of sites is limited to 1 through qv::kMaxSites by ParseOptions.
    int sites = 1000;
    int delayMs = 300;
    // The speed is stored as Global.ConnectionSpeed, and WorkerThreadsForSpeed turns it into the
    // number of slots used for the ideal time.
    int speed = 256;
    std::string dir;
    std::string extraCa;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: engine_bench --base-url http[s]://127.0.0.1:PORT/slow/ [--sites N] [--delay-ms MS] "
                 "[--speed 28|128|256] [--dir DIR] [--extra-ca PEM]\n");
}

// Parsing fails on empty text, on trailing characters (for example "300ms" stops at 'm') and on
// values outside [low, high]. On failure, out keeps its default.
bool ParseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// Options come in name/value pairs. A name without a value, an unknown name or a bad number fails
// the whole parse.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        bool ok = true;
        if (name == "--base-url")
            o.baseUrl = value;
        else if (name == "--sites")
            ok = ParseInt(value, 1, qv::kMaxSites, o.sites);
        else if (name == "--delay-ms")
            ok = ParseInt(value, 1, 600000, o.delayMs);
        else if (name == "--speed")
            ok = ParseInt(value, 1, 100000, o.speed);
        else if (name == "--dir")
            o.dir = value;
        else if (name == "--extra-ca")
            o.extraCa = value;
        else
            ok = false;
        if (!ok) return false;
    }
    // Loopback only: a benchmark never sends a thousand requests elsewhere.
    return o.baseUrl.rfind("http://127.0.0.1:", 0) == 0 || o.baseUrl.rfind("https://127.0.0.1:", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    // With SIGPIPE ignored, a write to a connection the server has closed returns an error instead
    // of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_ALL);
    // The --extra-ca path is handed to the trust setup before any request is made. It is empty
    // when the option is not given.
    qv::SetExtraTrustedCertificates(options.extraCa);

    // Without --dir, a fresh directory is made under the temp directory and removed at the end. A
    // given --dir is created if needed and kept afterwards.
    bool ownDir = options.dir.empty();
    if (!ownDir) {
        std::error_code ec;
        std::filesystem::create_directories(options.dir, ec);
        // The error from create_directories is ignored here; only the existence check decides
        // whether to go on.
        if (!qv::DirectoryExists(options.dir)) {
            std::fprintf(stderr, "engine_bench: cannot create %s\n", options.dir.c_str());
            return 1;
        }
    } else {
        // mkdtemp overwrites the XXXXXX in the string itself, so afterwards pattern holds the path
        // it made.
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-engine-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("engine_bench: mkdtemp");
            return 1;
        }
        options.dir = pattern;
    }

    int good = 0, failed = 0;
    std::chrono::steady_clock::duration wall{};
    {
        HeadlessUi ui;
        qv::Application program(ui, qv::DefaultClock());
        qv::SetProgramPaths(program.state, options.dir);
        qv::EnsureDirectory(program.state.LogsDir);
        qv::EnsureDirectory(program.state.ErrorsDir);
        program.state.Global.EMail = "owner@example.com";
        program.state.Global.ConnectionSpeed = options.speed;
        program.MainForm().SetText(qv::ctl::Url, "http://www.example-shop.com/index.htm");

        for (int i = 0; i < options.sites; ++i) {
            auto site = std::make_unique<qv::SiteRecord>();
            // Every field starts as a single space; only the name, method and action URL are then
            // set. For example, i = 7 gives "bench0007" and the URL BASE-URL + "bench0007".
            site->Fields.fill(" ");
            char name[32];
            std::snprintf(name, sizeof name, "bench%04d", i);
            site->Fields[qv::field::Name] = std::string("SE Bench ") + name;
            site->Fields[qv::field::Method] = "GET";
            site->Fields[qv::field::ActionUrl] = options.baseUrl + name;
            site->RequestUrl = site->Fields[qv::field::ActionUrl];
            site->RequestBody = " ";
            site->Selected = 1;
            program.sites.Add(std::move(site));
        }

        auto start = std::chrono::steady_clock::now();
        // The wall time covers the whole call to RunSubmission, which returns only when the run is
        // over.
        qv::RunSubmission(program, program.threadWindow, options.sites);
        wall = std::chrono::steady_clock::now() - start;

        const qv::Form& win = program.threadWindow.GetForm();
        // The results are read back from the thread window's Good and Failure texts. atoi gives 0
        // for text that is not a number.
        good = std::atoi(win.Text(qv::twc::Good).c_str());
        failed = std::atoi(win.Text(qv::twc::Failure).c_str());
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double seconds = std::chrono::duration<double>(wall).count();
    // The number of slots is never more than the number of sites. With 1000 sites, 30 slots and
    // 300 ms, the ideal is 1000 / 30 × 300 / 1000 = 10.0 s.
    int slots = std::min(qv::WorkerThreadsForSpeed(options.speed), options.sites);
    double ideal = static_cast<double>(options.sites) / slots * options.delayMs / 1000.0;
    std::printf("sites=%d slots=%d delay_ms=%d\n", options.sites, slots, options.delayMs);
    std::printf("good=%d failed=%d\n", good, failed);
    std::printf("engine_wall_s=%.3f\n", seconds);
    std::printf("ideal_s=%.3f\n", ideal);
    std::printf("ratio_to_ideal=%.3f\n", seconds / ideal);
    // On Linux, ru_maxrss is reported in kilobytes, so dividing by 1024 gives MB.
    std::printf("peak_rss_kb=%ld\n", usage.ru_maxrss);
    std::printf("peak_rss_mb=%.1f\n", usage.ru_maxrss / 1024.0);

    if (ownDir) {
        std::error_code ec;
        std::filesystem::remove_all(options.dir, ec);
    }
    curl_global_cleanup();
    // The exit code is 0 only when every site was counted and none failed.
    return good + failed == options.sites && failed == 0 ? 0 : 1;
}
