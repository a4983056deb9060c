#pragma once
// A Program with a working directory of its own, a practice server on
// loopback, and helpers to put ready-built sites into the site list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PracticeServer.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Application.h"
#include "platform/Paths.h"
#include "platform/WakeSignal.h"

namespace qv::test {

// Fake time that still lets real workers get a word in: every pass of the
// driver moves the clock on by its full 100 ms but waits at most 1 ms of real
// time, so minutes pass in seconds while a quick worker is collected at once.
class PacedClock final : public Clock {
public:
    TimePoint Now() override { return fake.Now(); }
    void SleepMs(int64_t ms) override { fake.SleepMs(ms); }
    void SleepUnlessSignalled(WakeSignal& signal, uint64_t seen, int64_t ms) override {
        signal.WaitFor(seen, 1);
        fake.SleepMs(ms);
    }
    FakeClock fake;
};

class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(Clock& clock = DefaultClock(), int slowMs = 120000,
                           const std::vector<std::string>& serverArguments = {})
        : server(slowMs, serverArguments), program(ui, clock) {
        SetProgramPaths(program.state, dir.path());
        EnsureDirectory(program.state.LogsDir);
        EnsureDirectory(program.state.ErrorsDir);
        program.state.Global.EMail = "owner@example.com";
        program.state.Global.SmtpServer = server.SmtpServer();
        program.state.Global.ConnectionSpeed = 256;
        program.MainForm().SetText(ctl::Url, "http://www.example-shop.com/index.htm");
    }

    void SetUp() override { ASSERT_TRUE(server.Running()) << "qv-practice did not start"; }

    // A selected HTTP site whose request goes to `path` on the practice server.
    SiteRecord& AddHttpSite(const std::string& name, const std::string& method, const std::string& path,
                            const std::string& formPage = " ") {
        auto site = std::make_unique<SiteRecord>();
        site->Fields.fill(" ");
        site->Fields[field::Name] = name;
        site->Fields[field::Method] = method;
        site->Fields[field::ActionUrl] = path.rfind("http", 0) == 0 ? path : server.Url(path);
        site->Fields[field::FormPageUrl] = formPage;
        site->RequestUrl = site->Fields[field::ActionUrl];
        site->RequestBody = method == "POST" ? "&title=My+Site&url=http%3A%2F%2Fx" : " ";
        site->Selected = 1;
        SiteRecord& ref = *site;
        program.sites.Add(std::move(site));
        return ref;
    }

    SiteRecord& AddMailSite(const std::string& name) {
        auto site = std::make_unique<SiteRecord>();
        site->Fields.fill(" ");
        site->Fields[field::Name] = name;
        site->Fields[field::Method] = "MAILTO";
        site->Fields[field::ActionUrl] = "mailto:" + name + "@practice.quorvantix.example";
        site->RequestBody = "Title=My Site\r\nURL=http://www.example-shop.com/\r\n";
        site->Selected = 1;
        SiteRecord& ref = *site;
        program.sites.Add(std::move(site));
        return ref;
    }

    int SelectedCount() {
        int n = 0;
        for (auto& s : program.sites) n += s->Selected ? 1 : 0;
        return n;
    }

    TempDir dir;
    ScriptedUi ui;
    PracticeServer server;
    Application program;
};

// Counts the occurrences of `needle` in `text`.
inline int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

}  // namespace qv::test
