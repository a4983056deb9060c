/*
 * Tests the SiteList maintenance calls: deleting all records or the look-up array with optional
 * debug logging, resetting selection marks and transaction slots, and clearing failed flags. The
 * fixture parses three records, Alpha, Beta and Gamma, straight into program.sites without the
 * loader. ui.onPump shows that these calls pump messages as they walk the list, and one test
 * empties the list during a pump to check that the walk still ends.
 */
#include <gtest/gtest.h>

#include "ScriptedUi.h"
#include "SiteDbFixtures.h"
#include "TempDir.h"
#include "sitedb/SiteListOps.h"
#include "sitedb/SiteParser.h"
#include "state/Program.h"

namespace qv {
namespace {

using test::ReadFileOrEmpty;

class SiteListOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramPaths(program.state, dir.path());
        EnsureDirectory(program.state.LogsDir);
        // "Gamma" has no type prefix, so it parses as an untyped record.
        for (const char* name : {"SE:Alpha", "DR:Beta", "Gamma"})
            program.sites.Add(ParseSiteLine(test::PlainLine(name)));
    }
    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    Program program{ui, clock};
};

TEST_F(SiteListOpsTest, DeleteSiteListLogsEveryRecordWhenDebugLogIsOn) {
    program.state.DebugLog = 1;
    std::vector<int> countsSeen;
    // The count is recorded at each pump. Seeing 3, 2, 1 means each pump happens before its record
    // is removed.
    ui.onPump = [&] { countsSeen.push_back(program.sites.Count()); };
    DeleteSiteList(program);
    EXPECT_EQ(0, program.sites.Count());
    EXPECT_EQ((std::vector<int>{3, 2, 1}), countsSeen);  // one record leaves after each pump
    // The log uses CR LF, 1-based four-digit numbers and Begin and End markers around the records.
    EXPECT_EQ(
        "********** Delete SiteList Begin**********\r\n"
        "0001: Alpha\r\n0002: Beta\r\n0003: Gamma\r\n"
        "********** Delete SiteList End**********\r\n",
        ReadFileOrEmpty(program.state.DebugLogPath));
}

TEST_F(SiteListOpsTest, DeleteSiteListWritesNothingWithoutDebugLog) {
    DeleteSiteList(program);
    EXPECT_EQ(0, program.sites.Count());
    EXPECT_FALSE(FileExists(program.state.DebugLogPath));
}

// The number of entries comes from Build, so the expected log is built from that count rather than
// fixed.
TEST_F(SiteListOpsTest, DeleteLookUpArrayNumbersEveryEntry) {
    program.state.DebugLog = 1;
    program.lookUpArray.Build();
    const int entries = program.lookUpArray.Count();
    ASSERT_GT(entries, 0);
    DeleteLookUpArray(program);
    EXPECT_TRUE(program.lookUpArray.Empty());
    std::string expected = "********** Delete LookUpArray Begin**********\r\n";
    char line[16];
    for (int i = 1; i <= entries; ++i) {
        std::snprintf(line, sizeof line, "%04d\r\n", i);
        expected += line;
    }
    expected += "********** Delete LookUpArray End**********\r\n";
    EXPECT_EQ(expected, ReadFileOrEmpty(program.state.DebugLogPath));
}

TEST_F(SiteListOpsTest, ResetSelectionClearsMarksAndBothPartsOfEverySlot) {
    for (auto& r : program.sites) r->Selected = 1;
    // Every slot starts with both return codes at 0, so the check below shows that ResetSelection
    // sets each one to 1.
    for (int slot = 0; slot < Transactions::size(); ++slot) {
        program.transactions[slot].HTTP_RC = 0;
        program.transactions[slot].SMTP_RC = 0;
    }
    // Slot 29 serves as a sample slot with leftover text in both its HTTP and SMTP parts.
    program.transactions[29].HTTP_URL = "http://left.over/";
    program.transactions[29].SMTP_TO = "left@over";
    ResetSelection(program);
    for (auto& r : program.sites) EXPECT_EQ(0, r->Selected);
    for (int slot = 0; slot < Transactions::size(); ++slot) {
        EXPECT_EQ(1, program.transactions[slot].HTTP_RC) << slot;
        EXPECT_EQ(1, program.transactions[slot].SMTP_RC) << slot;
    }
    EXPECT_TRUE(program.transactions[29].HTTP_URL.empty());
    EXPECT_TRUE(program.transactions[29].SMTP_TO.empty());
}

// Only Failed is cleared; Selected stays set on every record.
TEST_F(SiteListOpsTest, ClearFailedFlagsTouchesOnlyFailed) {
    for (auto& r : program.sites) {
        r->Failed = 1;
        r->Selected = 1;
    }
    ClearFailedFlags(program);
    for (auto& r : program.sites) {
        EXPECT_EQ(0, r->Failed);
        EXPECT_EQ(1, r->Selected);
    }
}

TEST_F(SiteListOpsTest, ResetsSurviveTheListEmptyingWhileMessagesArePumped) {
    // The first pump empties the list, so both calls must stop walking once the records are gone.
    ui.onPump = [&] { program.sites.Clear(); };
    ResetSelection(program);
    ClearFailedFlags(program);
    EXPECT_EQ(0, program.sites.Count());
}

}  // namespace
}  // namespace qv
