// A whole deep run through the scripted Ui: the site crawled on loopback,
// titles judged, the checklist trimmed and extended, and one run per page
// against the practice targets.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../submit/EngineFixture.h"
#include "SiteServer.h"
#include "app/Startup.h"
#include "batch/BatchRun.h"
#include "deep/DeepCheckListDlg.h"
#include "deep/DeepRetrievalDlg.h"
#include "deep/DeepSubmission.h"
#include "deep/Sitemap.h"
#include "platform/WakeSignal.h"
#include "sitedb/SiteSelection.h"
#include "submit/IndexNow.h"

namespace qv {
namespace {

using test::CountOf;
using test::SitePage;
using test::SiteServer;

// The clock is static because base classes are built before members, so a member clock would not
// yet exist when EngineFixture received it.
class DeepRunTest : public test::EngineFixture {
protected:
    DeepRunTest() : EngineFixture(clock_) {}
    static test::PacedClock clock_;

    void SetUp() override {
        EngineFixture::SetUp();
        // The one target site posts each page's title and URL; all other sites are deselected
        // below, so this target is the only one chosen.
        SiteRecord& target = AddHttpSite("SE Practice Deep", "POST", "/submit/deep-target");
        target.Fields[17] = "title";
        target.Fields[18] = "url";
        for (auto& s : program.sites) s->Selected = 0;
        RefreshSiteList(program);
        Form& form = program.MainForm();
        const std::pair<int, const char*> fields[] = {
            {ctl::Title, "Example Shop"},
            {ctl::Keywords[0], "widgets"},
            {ctl::LastName, "Smith"},
            {ctl::FirstName, "Ann"},
            {ctl::EMail, "ann@example-shop.com"},
            {ctl::Company, "Smith & Sons"},
            {ctl::Phone, "555-0100"},
        };
        for (auto& [id, text] : fields) form.SetText(id, text);
        // The profile URL has no path; the run must put this exact value back after each page's
        // run has replaced it.
        form.SetText(ctl::Url, site.Url(""));
        ListBox& available = form.List(ctl::AvailableSites);
        available.SetSelected(available.FindExact("SE Practice Deep"), true);
        program.mainWindow.OnCommand(ctl::AddSelected);
        ASSERT_EQ(1, form.List(ctl::ChosenSites).Count());
        form.SetChecked(ctl::DeepSubmission, true);

        // Traced: Page A and Notes stay, the 70-character title is shortened, nf.html and
        // e404.html carry error titles, missing.html answers 404 and doc.pdf is not HTML, so those
        // four drop out; empty.html's one-letter title becomes the site title. With home that
        // makes five lines. added.html is linked from nowhere and is reached only through the
        // checklist's Add.
        std::string links;
        for (const char* page : {"a.html", "long.html", "nf.html", "notes.html", "empty.html", "missing.html",
                                 "e404.html", "doc.pdf"})
            links += std::string("<a href=\"") + page + "\">x</a>";
        site.Set("/", "<title>Home</title>" + links);
        site.Set("/a.html", "<title>Page A</title>");
        site.Set("/long.html", "<title>" + std::string(70, 'L') + "</title>");
        site.Set("/nf.html", "<title>Page not found</title>");
        site.Set("/notes.html", "<title>Notes and Knots</title>");
        site.Set("/empty.html", "<title>x</title>");
        site.Set("/e404.html", "<title>Error 404</title>");
        site.Set("/doc.pdf", SitePage{200, "application/pdf", "%PDF", ""});
        site.Set("/added.html", "<title>Added Page</title>");
    }

    SiteServer site;
};
test::PacedClock DeepRunTest::clock_;

TEST_F(DeepRunTest, CrawlTitlesChecklistAndOneRunPerPage) {
    std::vector<std::string> offered;
    std::string caption;
    ui.QueueDialog([&](DialogModel& dialog) {
        // The queued dialog is the checklist, so the cast to its type holds.
        auto& checklist = static_cast<CDeepCheckListDlg&>(dialog);
        caption = checklist.GetForm().Caption();
        ListBox& pages = checklist.Pages();
        offered = pages.Items();
        // The checklist removes Page A and adds two URLs: added.html gets its fetched title, the
        // unreachable one the title User Addition, so five lines minus one plus two gives six
        // chosen pages.
        pages.SetSelected(pages.FindPrefix("Page A"), true);
        checklist.OnCommand(checklist_ctl::RemoveSelected);
        checklist.GetForm().SetText(checklist_ctl::NewUrl, site.Url("/added.html"));
        checklist.OnCommand(checklist_ctl::Add);
        EXPECT_EQ("", checklist.GetForm().Text(checklist_ctl::NewUrl)) << "the URL field is emptied";
        checklist.GetForm().SetText(checklist_ctl::NewUrl, "http://127.0.0.1:1/unreachable.html");
        checklist.OnCommand(checklist_ctl::Add);
        checklist.OnCommand(IDOK);
        return IDOK;
    });
    std::vector<DeepElement> chosen;
    DeepRunOptions options;
    // Receives the pages the checklist passes to the run, after the removals and additions.
    options.onPagesChosen = [&](const std::vector<DeepElement>& pages) { chosen = pages; };
    DeepRunSummary summary = RunDeepSubmission(program, program.threadWindow, options);

    const std::string home = site.Url("/");
    std::vector<std::string> expected = {
        "Example Shop ( " + home + " )",
        std::string(60, 'L') + "... ( " + site.Url("/long.html") + " )",
        "Example Shop ( " + site.Url("/empty.html") + " )",
        "Notes and Knots ( " + site.Url("/notes.html") + " )",
        "Page A ( " + site.Url("/a.html") + " )",
    };
    // The checklist shows its lines sorted without regard to case.
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return CompareNoCase(a, b) < 0; });
    EXPECT_EQ(expected, offered);
    EXPECT_EQ("Deep Submission CheckList Cataloged 5 links", caption);

    ASSERT_EQ(6u, chosen.size());
    std::vector<std::string> urls;
    for (const DeepElement& e : chosen) urls.push_back(e.Url);
    EXPECT_NE(urls.end(), std::find(urls.begin(), urls.end(), site.Url("/added.html")));
    EXPECT_EQ(urls.end(), std::find(urls.begin(), urls.end(), site.Url("/a.html")));
    bool userAddition = false;
    for (const DeepElement& e : chosen)
        userAddition =
            userAddition || (e.Title == "User Addition" && e.Url == "http://127.0.0.1:1/unreachable.html");
    EXPECT_TRUE(userAddition);

    EXPECT_EQ(6, summary.pagesRun);
    std::string received = server.Log();
    // One POST per chosen page, six in all.
    EXPECT_EQ(6, CountOf(received, "POST /submit/deep-target")) << received;
    EXPECT_NE(std::string::npos, received.find("title=Added+Page")) << received;
    EXPECT_NE(std::string::npos, received.find("title=User+Addition")) << received;
    // A title too short to show is submitted as the site's title.
    EXPECT_EQ(2, CountOf(received, "title=Example+Shop")) << received;
    EXPECT_EQ(1, site.MostRequestsForOnePath()) << "no page is read twice";
    // After the per-page runs the form's URL and title are the profile's again, and RunProfile is
    // back to NULL.
    EXPECT_EQ(site.Url(""), program.MainForm().Text(ctl::Url)) << "the profile's URL comes back";
    EXPECT_EQ("Example Shop", program.MainForm().Text(ctl::Title));
    EXPECT_EQ("NULL", program.state.RunProfile);
    // The retrieval window is gone before the first page's run shows its window.
    ASSERT_FALSE(ui.openedWindows.empty());
    EXPECT_EQ("CDeepRetrievalDlg", ui.openedWindows.front());
    ASSERT_FALSE(ui.closedWindows.empty());
    EXPECT_EQ("CDeepRetrievalDlg", ui.closedWindows.front());
    // Seven windows: the retrieval window plus one for each of the six page runs.
    EXPECT_EQ(7u, ui.openedWindows.size());
}

TEST_F(DeepRunTest, CancelledChecklistSubmitsNothing) {
    // Closing the program is refused while the deep run is under way.
    bool activeDuringChecklist = false;
    // SubmissionActive is sampled while the checklist is open and must be back to 0 after the
    // cancel.
    ui.QueueDialog([&](DialogModel&) {
        activeDuringChecklist = program.state.SubmissionActive != 0;
        return IDCANCEL;
    });
    DeepRunSummary summary = RunDeepSubmission(program, program.threadWindow);
    EXPECT_EQ(0, summary.pagesRun);
    EXPECT_EQ(std::string::npos, server.Log().find("deep-target"));
    EXPECT_EQ("NULL", program.state.RunProfile);
    EXPECT_TRUE(activeDuringChecklist);
    EXPECT_EQ(0, program.state.SubmissionActive);
}

// A start page that cannot be reached and a URL that cannot be parsed each end the run with an
// information message and no checklist.
TEST_F(DeepRunTest, StartPageThatCannotBeReadIsSaid) {
    struct Case {
        std::string url;
        std::string message;
    } cases[] = {
        {"http://127.0.0.1:1/", "Couldn't Retreive Page At http://127.0.0.1:1/"},
        {"nonsense", "No Links Could Be Cataloged From nonsense"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        program.MainForm().SetText(ctl::Url, c.url);
        RunDeepSubmission(program, program.threadWindow);
        ASSERT_FALSE(ui.messages.empty()) << c.url;
        EXPECT_EQ(c.message, ui.messages.back().text);
        EXPECT_EQ(MessageIcon::Information, ui.messages.back().icon);
    }
    EXPECT_TRUE(ui.modalKinds.empty()) << "no checklist without pages";
}

// Unattended runs skip the checklist and take all five pages; failModeless makes the progress
// window fail to open, which shows as the first message but does not stop the run.
TEST_F(DeepRunTest, UnattendedRunTakesEveryPageWithoutAWindow) {
    DeepRunOptions options;
    options.unattended = true;
    ui.failModeless = true;  // even without the progress window the run goes on
    DeepRunSummary summary = RunDeepSubmission(program, program.threadWindow, options);
    EXPECT_TRUE(ui.modalKinds.empty());
    EXPECT_EQ(5, summary.pagesRun);
    EXPECT_EQ(5, CountOf(server.Log(), "POST /submit/deep-target"));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ("Could not create DEEP Progress Dialog", ui.messages.front().text);
}

TEST_F(DeepRunTest, ChecklistIgnoresCommandsWhileAddRetrievesATitle) {
    CDeepCheckListDlg checklist(ui);
    // Each entry holds URL, title, an empty third field and the Last-Modified text, as the sitemap
    // test below also uses it.
    checklist.ElementList = {{site.Url("/"), "Home", "", ""}};
    checklist.OnInitDialog();
    int pumped = 0;
    std::string captionDuring;
    // While Add fetches a title the UI pump runs; the OK pressed there must be ignored, and the
    // caption meanwhile shows the fetch in progress.
    ui.onPump = [&] {
        ++pumped;
        captionDuring = checklist.GetForm().Caption();
        checklist.OnCommand(IDOK);
    };
    checklist.GetForm().SetText(checklist_ctl::NewUrl, site.Url("/added.html"));
    checklist.OnCommand(checklist_ctl::Add);
    ui.onPump = nullptr;
    EXPECT_GT(pumped, 0);
    EXPECT_EQ("Getting Title for " + site.Url("/added.html"), captionDuring);
    EXPECT_FALSE(checklist.Ended());
    EXPECT_EQ(2, checklist.Pages().Count());
    // Afterwards the caption shows the catalogued count again, which stays 1 although the list now
    // holds two lines.
    EXPECT_EQ("Deep Submission CheckList Cataloged 1 links", checklist.GetForm().Caption());
}

TEST_F(DeepRunTest, AbortEndsTheDeepRunAfterItsPage) {
    // ABORT is pressed while the first page's run shows its window.
    ui.onPump = [&] {
        if (program.threadWindow.AbortPressed() || !program.state.SubmissionActive) return;
        if (std::find(ui.openedWindows.begin(), ui.openedWindows.end(), "CThreadWindowDlg") !=
            ui.openedWindows.end())
            program.threadWindow.GetForm().SetChecked(twc::Abort, true);
    };
    DeepRunOptions options;
    options.unattended = true;
    DeepRunSummary summary = RunDeepSubmission(program, program.threadWindow, options);
    ui.onPump = nullptr;
    EXPECT_EQ(1, summary.pagesRun);
    EXPECT_EQ(1, std::count(ui.openedWindows.begin(), ui.openedWindows.end(), "CThreadWindowDlg"));
}

TEST_F(DeepRunTest, DeepProfileInAnUnattendedBatch) {
    // The profile text marks a deep run and names the practice target; the run list wraps the
    // profile path between an ERROR line and DATAEND.
    std::string p = "[Quorvantix Release Profile Storage]\r\n" + site.Url("/") + "\r\nExample Shop\r\n";
    p += "Hand-made widgets\r\nSmith\r\nAnn\r\nann@example-shop.com\r\nSmith & Sons\r\n1 Main St\r\n\r\n";
    p += "Springfield\r\nIL\r\n62701\r\n\r\n555-0100\r\n\r\nwidgets\r\n";
    for (int i = 2; i <= 16; ++i) p += "\r\n";
    p += "SAFE\r\nSMART\r\nDEEP::HTM* \r\nSE Practice Deep\r\nDATAEND\r\n";
    const std::string profile = dir.File("deep.qv2");
    std::ofstream(profile, std::ios::binary) << p;
    const std::string runList = dir.File("BATCH.TMP");
    std::ofstream(runList, std::ios::binary) << "ERROR\r\n" + profile + "\r\nDATAEND\r\n";

    BatchOptions options = MakeBatchOptions(true);
    options.offerErrorReview = false;
    // The batch runs the one profile without asking anything, and the deep run fans its one site
    // out over five pages.
    BatchResult result = RunBatchList(program, program.threadWindow, runList, options);
    ASSERT_EQ(1u, result.Profiles.size());
    EXPECT_TRUE(result.Profiles[0].Submitted);
    EXPECT_EQ(5, result.Profiles[0].Run.total) << "one site for each of five pages";
    EXPECT_EQ(5, CountOf(server.Log(), "POST /submit/deep-target"));
    EXPECT_TRUE(ui.modalKinds.empty()) << "nobody is asked";
}

TEST_F(DeepRunTest, ChecksThatRefuseAPageEndTheWholeRun) {
    // Without a site title the start page has no title to submit under.
    program.MainForm().SetText(ctl::Title, "");
    DeepRunOptions options;
    options.unattended = true;
    // A refused start page stops every page: nothing is posted, an exclamation message is shown
    // and RunProfile is reset.
    DeepRunSummary summary = RunDeepSubmission(program, program.threadWindow, options);
    EXPECT_EQ(0, summary.pagesRun);
    EXPECT_EQ(std::string::npos, server.Log().find("deep-target"));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(MessageIcon::Exclamation, ui.messages.back().icon);
    EXPECT_EQ("NULL", program.state.RunProfile);
}

TEST_F(DeepRunTest, TraceLinesOfTitlesAndDiscardedLists) {
    // With full and debug logging on, each title fetch logs a Getting and a Got line, pages that
    // fail or are not HTML log an error line, and titles later dropped, like nf.html's, are still
    // logged.
    program.state.FullLog = 1;
    program.state.DebugLog = 1;
    DeepRunOptions options;
    options.unattended = true;
    RunDeepSubmission(program, program.threadWindow, options);
    std::string trace = test::ReadFileOrEmpty(program.state.DebugLogPath);
    const std::string a = site.Url("/a.html"), missing = site.Url("/missing.html");
    for (const std::string& line :
         {": Getting Title for: [" + a + "]\r\n", ": Got Title [Page A] for: [" + a + "]\r\n",
          ": Got Title [Page not found] for: [" + site.Url("/nf.html") + "]\r\n",
          ": Error retreiving [" + missing + "]\r\n",
          ": Error retreiving [" + site.Url("/doc.pdf") + "]\r\n"})
        EXPECT_NE(std::string::npos, trace.find(line)) << line << "\n" << trace;
    EXPECT_EQ(5, CountOf(trace, "**** DELETING Dlg2.ElementList\r\n"));
    EXPECT_NE(std::string::npos, trace.find("**** DELETING Dlg2.ElementList\r\n0005:\r\n"));
}

TEST_F(DeepRunTest, ToggleDownAsksForPageTypesAndBuildAndGoRunsDeep) {
    Form& form = program.MainForm();
    // Unchecking the deep box resets PageTypes to the default without any dialog.
    form.SetChecked(ctl::DeepSubmission, false);
    program.mainWindow.OnCommand(ctl::DeepSubmission);
    EXPECT_EQ(kDefaultPageTypes, program.state.Global.PageTypes);

    form.SetChecked(ctl::DeepSubmission, true);
    // Checking the box opens the page-types dialog, where clearing these five boxes leaves "ASP
    // PHP3 " with its trailing space.
    ui.QueueDialog([](DialogModel& dialog) {
        dialog.GetForm().SetChecked(1074, false);
        dialog.GetForm().SetChecked(1076, false);
        dialog.GetForm().SetChecked(1079, false);
        dialog.GetForm().SetChecked(1082, false);
        dialog.GetForm().SetChecked(1085, false);
        dialog.OnCommand(IDOK);
        return IDOK;
    });
    program.mainWindow.OnCommand(ctl::DeepSubmission);
    EXPECT_EQ("ASP PHP3 ", program.state.Global.PageTypes);
    EXPECT_TRUE(form.Checked(ctl::DeepSubmission));

    ui.QueueDialog([](DialogModel&) { return IDCANCEL; });
    // BuildAndGo then opens the checklist as the second modal, after the page-types dialog;
    // cancelling it ends the run.
    program.mainWindow.OnCommand(ctl::BuildAndGo);
    ASSERT_EQ(2u, ui.modalKinds.size());
    EXPECT_EQ("CDeepCheckListDlg", ui.modalKinds[1]);
}

TEST_F(DeepRunTest, ChecklistSavesTheSitemapOfItsLines) {
    CDeepCheckListDlg checklist(ui);
    checklist.ElementList = {{site.Url("/"), "Home", "", "Wed, 21 Oct 2015 07:28:00 GMT"},
                             {site.Url("/a.html?x=1&y=2"), "Page A", "", ""}};
    checklist.SiteUrl = site.Url("/shop/");
    checklist.OnInitDialog();

    // Cancelling the file dialog writes nothing and leaves the sitemap line empty.
    ui.QueueFile(std::nullopt);
    checklist.OnCommand(checklist_ctl::SaveSitemap);
    EXPECT_EQ("", checklist.GetForm().Text(checklist_ctl::SitemapLine)) << "cancelled: nothing written";

    // Saving writes each URL with & escaped as &amp; and turns the stored HTTP date into the
    // +00:00 form; the Sitemap line points at the site root even though SiteUrl has a /shop/ path.
    ui.QueueFile(dir.File("sitemap.xml"));
    checklist.OnCommand(checklist_ctl::SaveSitemap);
    std::string xml = test::ReadFileOrEmpty(dir.File("sitemap.xml"));
    EXPECT_NE(std::string::npos,
              xml.find("<loc>" + site.Url("/") + "</loc>\n    <lastmod>2015-10-21T07:28:00+00:00"));
    EXPECT_NE(std::string::npos, xml.find("a.html?x=1&amp;y=2</loc>"));
    EXPECT_EQ("Sitemap: " + site.Url("/sitemap.xml"), checklist.GetForm().Text(checklist_ctl::SitemapLine));
    EXPECT_NE(std::string::npos, ui.messages.back().text.find("Sitemap: " + site.Url("/sitemap.xml")));
    EXPECT_FALSE(checklist.Ended()) << "the checklist stays open";
}

TEST_F(DeepRunTest, AnIndexNowTargetWithoutAKeyStopsTheDeepRunBeforeTheCrawl) {
    // An IndexNow target without a key is caught before the crawl: the site gets no request,
    // nothing is submitted and the key-check message is shown. The target goes straight into the
    // chosen list while marked unselected.
    SiteRecord& endpoint = AddHttpSite("SE IndexNow", "GET", "/indexnow");
    endpoint.Fields[field::Method] = kIndexNowMethod;
    endpoint.Selected = 0;
    Form& form = program.MainForm();
    form.List(ctl::ChosenSites).Add("SE IndexNow");
    DeepRunSummary summary = RunDeepSubmission(program, program.threadWindow);
    EXPECT_FALSE(summary.submitted);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(kIndexNowKeyCheckMessage, ui.messages.back().text);
    EXPECT_EQ(0, site.TotalRequests());
}

}  // namespace
}  // namespace qv
