// A whole interactive submission through the main window's model: the
// profile typed in, sites added on the sites page, "Build + GO!", the
// SMARTCHECK question and the category chooser answered, and the run
// reaching the practice server and writing its logs and report.
#include <filesystem>

#include "EngineFixture.h"
#include "sitedb/SiteSelection.h"
#include "submit/CategoryMatchDlg.h"

namespace qv {
namespace {

using test::CountOf;
using test::EngineFixture;
using test::ReadFileOrEmpty;

class InteractiveRunTest : public EngineFixture {};

TEST_F(InteractiveRunTest, BuildAndGoFromTheMainWindow) {
    AddHttpSite("SE Form Engine", "POST", "/submit/form-engine", server.Url("/form/form-engine"));
    SiteRecord& directory = AddHttpSite("DR Picky Directory", "GET", "/submit/picky");
    directory.Fields[field::FixedQuery] = "?";  // a GET site's query opens with its fixed text
    directory.Complex = 1;
    directory.Categories = {"cat", "Pets", "Gardening & Home", "NULL"};
    AddMailSite("listings");
    AddHttpSite("SE Left Alone", "GET", "/submit/left-alone");
    for (auto& s : program.sites) s->Selected = 0;
    RefreshSiteList(program);

    Form& form = program.MainForm();
    const std::pair<int, const char*> fields[] = {
        {ctl::Url, "http://www.example-shop.com/"},
        {ctl::Title, "Example Shop"},
        {ctl::Keywords[0], "widgets"},
        {ctl::LastName, "Smith"},
        {ctl::FirstName, "Ann"},
        {ctl::EMail, "ann@example-shop.com"},
        {ctl::Company, "Smith & Sons"},
        {ctl::Phone, "555-0100"},
    };
    for (auto& [id, text] : fields) form.SetText(id, text);
    ListBox& available = form.List(ctl::AvailableSites);
    for (const char* name : {"SE Form Engine", "DR Picky Directory", "listings"})
        available.SetSelected(available.FindExact(name), true);
    program.mainWindow.OnCommand(ctl::AddSelected);
    ASSERT_EQ(3, form.List(ctl::ChosenSites).Count());

    ui.QueueAnswer(MessageAnswer::No);  // SMARTCHECK: no default category
    std::string askedFor;
    ui.QueueDialog([&](DialogModel& dialog) {
        auto& chooser = static_cast<CCategoryMatchDlg&>(dialog);
        askedFor = chooser.SiteName;
        ListBox& list = chooser.Categories();
        list.SetCurrentSelection(list.FindExact("Gardening & Home"));
        chooser.OnCommand(IDOK);
        return IDOK;
    });
    program.mainWindow.OnCommand(ctl::BuildAndGo);

    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ("SMARTCHECK Option", ui.messages[0].caption);
    EXPECT_EQ("DR Picky Directory", askedFor);
    std::string received = server.Log();
    EXPECT_NE(std::string::npos, received.find("GET /form/form-engine")) << "the form page is fetched first";
    EXPECT_NE(std::string::npos, received.find("POST /submit/form-engine"));
    EXPECT_NE(std::string::npos, received.find("cat=Gardening+%26+Home"));
    EXPECT_NE(std::string::npos, received.find("<listings@practice.quorvantix.example>"));
    EXPECT_EQ(std::string::npos, received.find("left-alone"));

    std::string report;
    for (auto& e : std::filesystem::directory_iterator(program.state.LogsDir))
        if (e.path().extension() == ".HTM") report = ReadFileOrEmpty(e.path().string());
    EXPECT_EQ(3, CountOf(report, "SUCCESSFUL:<TD>")) << report;
    EXPECT_NE(std::string::npos, report.find("Gardening &amp; Home"));  // escaped in the page
    EXPECT_EQ("IDLE", program.state.RunState);
    EXPECT_EQ("IDLE", form.Text(ctl::Status));

    // Last, the window that tells what happened.
    EXPECT_EQ("CRunEndDlg", ui.openedWindows.back());
    EXPECT_EQ("3 of 3 sites submitted: 3 successful, 0 failed.",
              program.runEnd.GetForm().Text(run_end_ctl::Counts));
    EXPECT_FALSE(program.runEnd.GetForm().Visible(run_end_ctl::LoadFailureProfile));
}

}  // namespace
}  // namespace qv
