/*
 * Tests the fixed-width text fields and the two resets of a transaction record, then
 * ProgramState's defaults, path setup, speed codes and environment override. BoundedText<N> keeps
 * at most N-1 characters plus a terminator. ResetHttpPart and ResetMailPart each clear only their
 * own half of a record and set its return code to 1. The slot number, the error log name and
 * ErrorNote are left as they were.
 */
#include "state/TransactionRecord.h"

#include <gtest/gtest.h>

#include "state/ProgramState.h"

namespace qv {
namespace {

TEST(BoundedText, CutsAtItsWidth) {
    BoundedText<8> field;
    // Ten characters go into a width of 8, so seven are kept and the eighth byte holds the
    // terminator.
    field = "0123456789";
    EXPECT_EQ("0123456", field.str());
    EXPECT_EQ(7u, field.size());
    field.Set("ab");
    // Append also cuts at the width: "ab" plus "cdefghij" keeps "abcdefg".
    field.Append("cdefghij");
    EXPECT_EQ("abcdefg", field.str());
    EXPECT_EQ('\0', field.c_str()[7]);
}

TEST(TransactionRecord, ResetHttpPartEmptiesItAndSetsTheOnes) {
    Transactions transactions;
    // Transactions gives each record its index as Control.Slot, so this one reads 4 after both
    // resets.
    TransactionRecord& r = transactions[4];
    r.SITE_NAME = "site";
    r.HTTP_URL = "http://x";
    r.HTTP_PAGE = "page";
    r.HTTP_HTTP_RC = 404;
    r.HTTP_RC = 0;
    r.HTTP_TIMEOUT_SEC = 9;
    r.HTTP_READPAGE = 1;
    r.ThreadDone = 1;
    r.SMTP_TO = "a@b";
    r.SMTP_RC = 0;
    ResetHttpPart(r);
    // The HTTP reset sets both return codes to 1 and the timeout, read flag and done flag to 0,
    // and empties the text fields.
    EXPECT_EQ(1u, r.HTTP_HTTP_RC);
    EXPECT_EQ(1, r.HTTP_RC);
    EXPECT_EQ(0, r.HTTP_TIMEOUT_SEC);
    EXPECT_EQ(0, r.HTTP_READPAGE);
    EXPECT_EQ(0, r.ThreadDone.load());
    EXPECT_TRUE(r.SITE_NAME.empty() && r.HTTP_URL.empty() && r.HTTP_PAGE.empty());
    // The mail part is untouched.
    EXPECT_EQ("a@b", r.SMTP_TO.str());
    EXPECT_EQ(0, r.SMTP_RC);
    ResetMailPart(r);
    EXPECT_TRUE(r.SMTP_TO.empty());
    EXPECT_EQ(1, r.SMTP_RC);
    EXPECT_EQ(4, r.Control.Slot);
    EXPECT_EQ("NULL", r.Control.ErrorLogFile);
}

TEST(TransactionRecord, ErrorNoteSurvivesBothResets) {
    Transactions transactions;
    TransactionRecord& r = transactions[0];
    r.ErrorNote = "Thread Terminated";
    ResetHttpPart(r);
    ResetMailPart(r);
    EXPECT_EQ("Thread Terminated", r.ErrorNote);
}

TEST(ProgramState, SpeedCodesAndWorkerCounts) {
    struct Case {
        int speed, workers, normalized;
    } cases[] = {{28, 10, 28}, {128, 15, 128}, {256, 30, 256}, {0, 15, 128}, {56, 15, 128}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.workers, WorkerThreadsForSpeed(c.speed)) << c.speed;
        EXPECT_EQ(c.normalized, NormalizeConnectionSpeed(c.speed)) << c.speed;
    }
}

TEST(ProgramState, StartValuesAndPaths) {
    ProgramState state;
    EXPECT_EQ("NULL", state.RunProfile);
    EXPECT_EQ("NULL", state.Branding[9]);
    EXPECT_EQ("NULL", state.ErrorLogPath);
    EXPECT_EQ("http://", state.DefaultUrlText);
    EXPECT_EQ("AW CS DR LA LP MO SE WC WN", state.Global.SiteTypes);
    EXPECT_EQ("Internet Explorer", state.Global.Browser);
    // Every path is built from the given base: logs and errors in subfolders, the debug log inside
    // the logs folder and the config file at the top.
    SetProgramPaths(state, "/opt/qv");
    EXPECT_EQ("/opt/qv/LOGS", state.LogsDir);
    EXPECT_EQ("/opt/qv/ERRORS", state.ErrorsDir);
    EXPECT_EQ("/opt/qv/LOGS/DEBUG.WRI", state.DebugLogPath);
    EXPECT_EQ("/opt/qv/spider.cfg", state.ConfigPath);
}

TEST(ProgramState, SupportMailboxIsASettingWithAnOverride) {
    ProgramState state;
    EXPECT_EQ("support@quorvantix.example", state.SupportMailAddress);
    setenv("QUORVANTIX_SUPPORT_MAIL", "help@example.org", 1);
    // The variable is read only when this runs, so unsetting it afterwards leaves the copied
    // address in place.
    ApplySettingsFromEnvironment(state);
    unsetenv("QUORVANTIX_SUPPORT_MAIL");
    EXPECT_EQ("help@example.org", state.SupportMailAddress);
}

}  // namespace
}  // namespace qv
