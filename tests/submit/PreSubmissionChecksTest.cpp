/*
 * Drives RunPreSubmissionChecks with a scripted Ui, which records each message box and answers
 * questions and dialogs from queues filled before the call. The fixture adds sites the way the
 * sites page leaves them and fills the required fields, so each test checks the count returned,
 * the messages shown and the state of sites and lists afterwards.
 */
#include <gtest/gtest.h>

#include "ScriptedUi.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/CategoryMatchDlg.h"
#include "submit/PreSubmissionChecks.h"

namespace qv {
namespace {

class PreSubmissionChecksTest : public ::testing::Test {
protected:
    // Every field is blank (" ") except the name, the method and an action URL. The name also goes
    // on the chosen-sites list, which is what makes the site count for the checks.
    void AddSite(const std::string& name, const std::string& method = "GET") {
        auto site = std::make_unique<SiteRecord>();
        site->Fields.fill(" ");
        site->Fields[0] = name;
        site->Fields[field::Method] = method;
        site->Fields[field::ActionUrl] = "http://127.0.0.1:8642/submit/x";
        program.sites.Add(std::move(site));
        form.List(ctl::ChosenSites).Add(name);
    }
    // Puts a non-blank value in each of the eight required fields, so a test sees only the
    // messages it sets up.
    void FillAll() {
        for (int id : {ctl::Url, ctl::Keywords[0], ctl::LastName, ctl::FirstName, ctl::EMail, ctl::Title,
                       ctl::Company, ctl::Phone})
            form.SetText(id, "x");
    }

    test::ScriptedUi ui;
    FakeClock clock;
    Program program{ui, clock};
    Form& form = program.MainForm();
};

// With no site chosen and only the second keyword box filled, every check fails. The result is 0,
// and nine exclamation messages come in this fixed order: text in the second keyword box alone
// does not satisfy the keyword check.
TEST_F(PreSubmissionChecksTest, EveryFailingCheckIsReported) {
    form.SetText(ctl::Keywords[1], "second only");
    EXPECT_EQ(0, RunPreSubmissionChecks(program));
    std::vector<std::string> texts;
    for (auto& m : ui.messages) {
        texts.push_back(m.text);
        EXPECT_EQ(MessageIcon::Exclamation, m.icon);
    }
    EXPECT_EQ((std::vector<std::string>{
                  "SITES: No Sites Selected for Submit",
                  "SITE INFORMATION: A URL Address must be specified",
                  "KEYWORDS: At Least ONE keyword must be specified",
                  "SITE INFORMATION: A Last Name must be specified",
                  "SITE INFORMATION: A First Name must be specified",
                  "SITE INFORMATION: An Electronic Mail Address must be specified",
                  "KEYWORDS: A Web Site Title (Descriptive) must be specified",
                  "KEYWORDS: A Company Name (or organization) must be specified",
                  "SITE INFORMATION: A Voice Phone Number must be specified",
              }),
              texts);
}

TEST_F(PreSubmissionChecksTest, BlanksAndTheDefaultUrlPass) {
    FillAll();
    form.SetText(ctl::Url, "http://");
    form.SetText(ctl::Company, "  ");
    AddSite("SE One");
    ui.QueueAnswer(MessageAnswer::No);
    EXPECT_EQ(1, RunPreSubmissionChecks(program));
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ("SMARTCHECK Option", ui.messages[0].caption);
    EXPECT_EQ(std::string(kSmartCheckQuestion), ui.messages[0].text);
    EXPECT_EQ(1, program.sites[0].Selected);
    EXPECT_EQ("http%3A%2F%2F", program.state.ProfileValues[18]);
    EXPECT_EQ(0, program.state.SmartDefault);
    EXPECT_EQ("Quorvantix for Windows", form.Caption());
}

// A run profile makes the run unattended, so valid input passes with no message and nothing needs
// to be queued.
TEST_F(PreSubmissionChecksTest, UnattendedRunsAskNothing) {
    FillAll();
    AddSite("SE One");
    program.state.RunProfile = "DEEP";
    EXPECT_EQ(1, RunPreSubmissionChecks(program));
    EXPECT_TRUE(ui.messages.empty());
}

// Smart matching is off and the answer is No, so the chooser handles the third site. The chooser
// presses Remove Site and cancels. Four sites remain, A3 goes back to the available list with
// Selected 0, and A5 stays selected.
TEST_F(PreSubmissionChecksTest, RemovingTheThirdOfFiveLeavesFour) {
    FillAll();
    for (const char* name : {"A1", "A2", "A3", "A4", "A5"}) AddSite(name);
    // The third site has categories and the user removes it in the chooser.
    SiteRecord& third = program.sites[2];
    third.Complex = 1;
    third.Categories = {"cat", "Arts", "Business", "NULL"};
    form.SetChecked(ctl::SmartMatch, false);
    ui.QueueAnswer(MessageAnswer::No);
    ui.QueueDialog([](DialogModel& chooser) {
        chooser.OnCommand(cmc::RemoveSite);
        return IDCANCEL;
    });
    EXPECT_EQ(4, RunPreSubmissionChecks(program));
    EXPECT_EQ((std::vector<std::string>{"A1", "A2", "A4", "A5"}), form.List(ctl::ChosenSites).Items());
    EXPECT_NE(-1, form.List(ctl::AvailableSites).FindExact("A3"));
    EXPECT_EQ(0, third.Selected);
    EXPECT_EQ(1, program.sites[4].Selected);
}

}  // namespace
}  // namespace qv
