// The batch list: what is shown, what "Go" and "Save Batch Session" write,
// and what "Load Batch Session" accepts.
#include <gtest/gtest.h>

#include <fstream>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "batch/BatchDlg.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

namespace qv {
namespace {

namespace bc = batch_ctl;
using test::ReadFileOrEmpty;

class BatchDlgTest : public ::testing::Test {
protected:
    // RunListPath is set before OnInitDialog so that Go writes the run list into the temporary
    // directory.
    BatchDlgTest() : dialog(ui, clock) {
        dialog.RunListPath = dir.File("BATCH.TMP");
        dialog.OnInitDialog();
    }
    // "Add Profile to List" with the file dialog answering `path`.
    void Add(const std::string& path) {
        // QueueFile answers the next file dialog; a queued nullopt acts as a cancelled dialog.
        ui.QueueFile(path);
        dialog.OnCommand(bc::AddProfile);
    }
    // A click on the toggle: the view flips the check state, then reports it.
    void ClickToggle() {
        dialog.GetForm().SetChecked(bc::ShowErrors, !dialog.GetForm().Checked(bc::ShowErrors));
        dialog.OnCommand(bc::ShowErrors);
    }
    std::vector<std::string> Shown() { return dialog.GetForm().List(bc::Profiles).Items(); }
    std::string Go() {
        dialog.OnCommand(bc::Go);
        // Empty when Go wrote no file.
        return ReadFileOrEmpty(dialog.RunListPath);
    }

    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    CBatchDlg dialog;
};

TEST_F(BatchDlgTest, ShownLinesAreSortedAndGoWritesEveryEntryBehindThem) {
    EXPECT_EQ("Batch Processing", dialog.GetForm().Caption());
    Add("/p/c.qv2");
    Add("/p/A.qv2");
    Add("/one/b.qv2");
    Add("/two/b.qv2");  // same name, another folder
    Add("/one/b.qv2");  // the same file again
    ui.QueueFile(std::nullopt);
    dialog.OnCommand(bc::AddProfile);  // cancelled: nothing changes
    // Five adds give three lines: each distinct file name is shown once, and the repeated
    // /one/b.qv2 adds no line.
    EXPECT_EQ((std::vector<std::string>{"A.qv2", "b.qv2", "c.qv2"}), Shown());
    EXPECT_EQ("Quorvantix Profiles (*.qv2)|*.qv2|All Files (*.*)|*.*||", ui.fileRequests[0].filter);
    EXPECT_EQ("qv2", ui.fileRequests[0].defaultExtension);
    // Go writes every entry, duplicates included. The header comes first, ERROR while the toggle
    // is up, then the paths grouped under their shown names in list order, each group in the order
    // added, then DATAEND.
    EXPECT_EQ("ERROR\r\n/p/A.qv2\r\n/one/b.qv2\r\n/two/b.qv2\r\n/one/b.qv2\r\n/p/c.qv2\r\nDATAEND\r\n", Go());
    EXPECT_TRUE(dialog.Ended());
    EXPECT_EQ(IDOK, dialog.ExitCode());
}

TEST_F(BatchDlgTest, NamesCompareExactlyAndAnEmptyListWritesHeaderAndEnd) {
    Add("/a/Shop.qv2");
    Add("/b/shop.qv2");
    EXPECT_EQ(2u, Shown().size()) << "names that differ in case are two lines";
    // With the toggle down, the header becomes NOERROR.
    ClickToggle();
    EXPECT_EQ("NOERROR\r\n/a/Shop.qv2\r\n/b/shop.qv2\r\nDATAEND\r\n", Go());

    CBatchDlg fresh(ui, clock);
    fresh.RunListPath = dir.File("empty.TMP");
    fresh.OnInitDialog();
    fresh.OnCommand(bc::Go);
    EXPECT_EQ("ERROR\r\nDATAEND\r\n", ReadFileOrEmpty(fresh.RunListPath));
}

TEST_F(BatchDlgTest, RemoveTakesTheFocusLineWithAllItsEntries) {
    Add("/one/b.qv2");
    Add("/two/b.qv2");
    Add("/p/a.qv2");
    ListBox& list = dialog.GetForm().List(bc::Profiles);
    // Remove acts on the focus line, not on the selection. The shown lines are a.qv2 and b.qv2,
    // and with none focused nothing is removed.
    dialog.OnCommand(bc::RemoveProfile);  // no focus line: nothing happens
    EXPECT_EQ(2, list.Count());
    list.SetSelected(0, true);
    list.SetSelected(1, true);
    // Both lines are selected but b.qv2 has the focus, so only it goes, together with both of its
    // entries, /one/b.qv2 and /two/b.qv2.
    list.SetFocus(1);
    dialog.OnCommand(bc::RemoveProfile);
    EXPECT_EQ((std::vector<std::string>{"a.qv2"}), Shown());
    Add("/three/b.qv2");
    // The re-added b.qv2 carries only its new entry.
    EXPECT_EQ("ERROR\r\n/p/a.qv2\r\n/three/b.qv2\r\nDATAEND\r\n", Go());
}

TEST_F(BatchDlgTest, ToggleCaptionFollowsItsStateAndReopeningStartsAfresh) {
    Form& form = dialog.GetForm();
    EXPECT_FALSE(form.Checked(bc::ShowErrors));
    EXPECT_EQ("Show Errors After Batch", form.Text(bc::ShowErrors));
    ClickToggle();
    EXPECT_TRUE(form.Checked(bc::ShowErrors));
    EXPECT_EQ("DO NOT Show Errors After Batch", form.Text(bc::ShowErrors));
    Add("/p/a.qv2");
    // A second OnInitDialog empties the list and the entries and puts the caption back to its
    // unchecked text.
    dialog.OnInitDialog();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(dialog.Entries().empty());
    EXPECT_EQ("Show Errors After Batch", form.Text(bc::ShowErrors));
    ClickToggle();
    ClickToggle();
    EXPECT_EQ("Show Errors After Batch", form.Text(bc::ShowErrors));
}

// The saved file holds the header and then, for each entry, its path and its shown name, in the
// same order Go uses, replacing the older contents.
TEST_F(BatchDlgTest, SaveAndLoadReproduceEntriesAndToggle) {
    Add("/two/b.qv2");
    Add("/p/a.qv2");
    Add("/one/b.qv2");
    ClickToggle();
    const std::string file = dir.File("session.spb");
    std::ofstream(file) << "an older file that is replaced";
    ui.QueueFile(file);
    dialog.OnCommand(bc::SaveSession);
    EXPECT_TRUE(ui.fileRequests.back().save);
    EXPECT_TRUE(ui.fileRequests.back().overwritePrompt);
    EXPECT_EQ("Quorvantix Batch Profiles (*.spb)|*.spb|All Files (*.*)|*.*||", ui.fileRequests.back().filter);
    const std::string saved = ReadFileOrEmpty(file);
    EXPECT_EQ("NOERROR\r\n/p/a.qv2\r\na.qv2\r\n/two/b.qv2\r\nb.qv2\r\n/one/b.qv2\r\nb.qv2\r\nDATAEND\r\n",
              saved);

    CBatchDlg loaded(ui, clock);
    loaded.OnInitDialog();
    // This entry, present before loading, is gone afterwards: loading replaces the list.
    loaded.AddEntry("/old/x.qv2", "x.qv2");
    ui.QueueFile(file);
    loaded.OnCommand(bc::LoadSession);
    // Three entries show as two names, the toggle is restored, and saving again gives identical
    // bytes.
    EXPECT_EQ((std::vector<std::string>{"a.qv2", "b.qv2"}), loaded.GetForm().List(bc::Profiles).Items());
    EXPECT_EQ("DO NOT Show Errors After Batch", loaded.GetForm().Text(bc::ShowErrors));
    const std::string again = dir.File("again.spb");
    loaded.SaveBatchFile(again);
    EXPECT_EQ(saved, ReadFileOrEmpty(again));
}

TEST_F(BatchDlgTest, LoadingReadsWhatItCanAndRefusesWhatIsNoBatchFile) {
    // Each case gives the file contents, the lines expected afterwards and whether a message is
    // expected. A rejected file (lowercase or missing header, or empty) keeps the earlier entry
    // and shows one message naming the file. A file that does not exist keeps it silently.
    struct Case {
        const char* contents;  // nullptr: no such file
        std::vector<std::string> shown;
        bool message;
    } cases[] = {
        // Bare line feeds; the name is taken as written, not from the path.
        {"ERROR\n/x/a.qv2\nAlpha\nDATAEND\n", {"Alpha"}, false},
        // No "DATAEND": the pairs read up to the end; a lone path is dropped.
        {"ERROR\r\n/x/a.qv2\r\na.qv2\r\n/x/b.qv2\r\n", {"a.qv2"}, false},
        // Lines after "DATAEND" are not read.
        {"NOERROR\r\n/x/a.qv2\r\na.qv2\r\nDATAEND\r\n/x/b.qv2\r\nb.qv2\r\n", {"a.qv2"}, false},
        {"error\r\n/x/a.qv2\r\na.qv2\r\nDATAEND\r\n", {"kept.qv2"}, true},
        {"/x/a.qv2\r\na.qv2\r\nDATAEND\r\n", {"kept.qv2"}, true},
        {"", {"kept.qv2"}, true},
        {nullptr, {"kept.qv2"}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = dir.File("case" + std::to_string(++n) + ".spb");
        // Binary mode writes the bare line feeds of the first case unchanged; for nullptr no file
        // is created.
        if (c.contents) std::ofstream(file, std::ios::binary) << c.contents;
        CBatchDlg d(ui, clock);
        d.OnInitDialog();
        // A known entry before loading shows whether a load replaced the list or left it.
        d.AddEntry("/keep/kept.qv2", "kept.qv2");
        ui.messages.clear();
        ui.QueueFile(file);
        d.OnCommand(bc::LoadSession);
        EXPECT_EQ(c.shown, d.GetForm().List(bc::Profiles).Items()) << n;
        ASSERT_EQ(c.message ? 1u : 0u, ui.messages.size()) << n;
        if (c.message) {
            EXPECT_NE(std::string::npos, ui.messages[0].text.find(file)) << "the message names the file";
        }
    }
}

// Cancel ends the dialog with IDCANCEL and writes no run list, even with an entry listed.
TEST_F(BatchDlgTest, CancelWritesNoRunList) {
    Add("/p/a.qv2");
    dialog.OnCommand(bc::Cancel);
    EXPECT_TRUE(dialog.Ended());
    EXPECT_EQ(IDCANCEL, dialog.ExitCode());
    EXPECT_FALSE(FileExists(dialog.RunListPath));
}

}  // namespace
}  // namespace qv
