/*
 * Drives CCategoryMatchDlg through a ScriptedUi whose queued script plays the user. Each Run
 * queues one function that acts on the open dialog, then RunModal shows it and returns the code it
 * ended with. The tests cover the title built from SiteName and how Choices become a sorted list
 * without repeats or empty entries. They also cover which commands set SiteName and the CancelCode
 * each way of cancelling leaves.
 */
#include <gtest/gtest.h>

#include "ScriptedUi.h"
#include "submit/CategoryMatchDlg.h"

namespace qv {
namespace {

class CategoryMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.SiteName = "Big Directory";
        // Holds a case-only repeat, an entry that begins another, an empty string and a prefix
        // that differs in case.
        dialog.Choices = {"Business", "Arts/Music", "business", "", "Arts", "Computers", "BUSINESS/Finance"};
    }
    // Runs the dialog through the Ui with a script standing in for the user.
    int Run(std::function<void(CCategoryMatchDlg&)> user) {
        ui.QueueDialog([user](DialogModel& m) {
            user(static_cast<CCategoryMatchDlg&>(m));
            // The tests get IDOK back after OnCommand(IDOK), so a dialog that ended itself reports
            // its own code rather than this one.
            return IDCANCEL;
        });
        return ui.RunModal(dialog);
    }

    test::ScriptedUi ui;
    CCategoryMatchDlg dialog;
};

TEST_F(CategoryMatchTest, OpensWithTheSiteInItsTitleAndASortedListWithoutRepeats) {
    Run([](CCategoryMatchDlg& d) { d.OnCommand(IDOK); });
    // The list is sorted without regard to case, so BUSINESS/Finance falls between Business and
    // Computers.
    EXPECT_EQ("A Match Couldn't Be Found for: Big Directory", dialog.GetForm().Caption());
    // "business" begins "Business", "Arts" begins "Arts/Music": neither is added
    // again; "BUSINESS/Finance" begins no entry and is.
    EXPECT_EQ((std::vector<std::string>{"Arts/Music", "Business", "BUSINESS/Finance", "Computers"}),
              dialog.Categories().Items());
}

TEST_F(CategoryMatchTest, TheSameCategoryInAnyCaseAndAnEmptyOneGiveOneEntry) {
    // The first two differ only in case and the third is empty, so a single entry remains.
    dialog.Choices = {"Business", "business", ""};
    Run([](CCategoryMatchDlg& d) { d.OnCommand(IDCANCEL); });
    EXPECT_EQ(std::vector<std::string>{"Business"}, dialog.Categories().Items());
}

TEST_F(CategoryMatchTest, EnterWithNothingSelectedChoosesNull) {
    int code = Run([](CCategoryMatchDlg& d) {
        EXPECT_EQ(-1, d.Categories().CurrentSelection());
        d.OnCommand(IDOK);
    });
    // With no selection, Enter still ends with IDOK but stores the text NULL as the site name and
    // leaves CancelCode at 0.
    EXPECT_EQ(IDOK, code);
    EXPECT_EQ("NULL", dialog.SiteName);
    EXPECT_EQ(0, dialog.CancelCode);
}

TEST_F(CategoryMatchTest, EnterOrADoubleClickChoosesTheSelectedCategory) {
    EXPECT_EQ(IDOK, Run([](CCategoryMatchDlg& d) {
                  // Index 3 counts in the sorted list, not in Choices, which is why it picks
                  // Computers.
                  d.Categories().SetCurrentSelection(3);
                  d.OnCommand(IDOK);
              }));
    EXPECT_EQ("Computers", dialog.SiteName);

    dialog.SiteName = "Big Directory";
    EXPECT_EQ(IDOK, Run([](CCategoryMatchDlg& d) {
                  d.Categories().SetCurrentSelection(0);
                  d.OnDoubleClick(cmc::CategoryList);
              }));
    EXPECT_EQ("Arts/Music", dialog.SiteName);
}

TEST_F(CategoryMatchTest, CancelAndRemoveEndWithCancelAndTheirCodes) {
    struct Case {
        int command;
        int cancelCode;
    } cases[] = {{cmc::RemoveSite, 11}, {IDCANCEL, 10}, {cmc::CancelSubmission, 10}};
    for (const auto& c : cases) {
        int command = c.command;
        int code = Run([command](CCategoryMatchDlg& d) {
            d.Categories().SetCurrentSelection(1);
            d.OnCommand(command);
        });
        EXPECT_EQ(IDCANCEL, code) << command;
        EXPECT_EQ(c.cancelCode, dialog.CancelCode) << command;
        EXPECT_EQ("Big Directory", dialog.SiteName) << command;
    }
}

TEST_F(CategoryMatchTest, HelpLeavesTheDialogOpen) {
    Run([](CCategoryMatchDlg& d) {
        d.OnCommand(cmc::Help);
        // Help does not end the dialog, so the run finishes on the script's return value.
        EXPECT_FALSE(d.Ended());
    });
}

}  // namespace
}  // namespace qv
