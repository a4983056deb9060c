/*
 * Tests how log file names are built from a site's address and the run's start time, when the
 * program counts as in batch mode, and the text helpers used to write logs: a cut that respects
 * UTF-8, formatting into a fixed size, HTML escaping, and time spans.
 */
#include <gtest/gtest.h>

#include "LogFixture.h"
#include "logs/LogNames.h"
#include "logs/LogText.h"

namespace qv {
namespace {

TEST(LogBaseName, DropsTheSchemeAndReplacesEveryCharacterAFileNameCannotHold) {
    struct Case {
        const char* url;
        const char* base;
    } cases[] = {
        {"http://www.example.com/shop/index.htm", "www.example.com-shop-index.htm"},
        {"http://host/a?b=c:d", "host-a-b=c-d"},
        {"http://h\\/:*?\"<>|x", "h---------x"},
        {"http://", ""},
        {"http:", ""},
        {"https://host/a", "host-a"},
        {"HTTPS://Host", "Host"},
        {"ftp://files.example.com/x", "files.example.com-x"},
        {"www.example.com/shop", "www.example.com-shop"},  // no scheme: nothing goes
        {"localhost:8080/x", "localhost-8080-x"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.base, LogBaseName(c.url)) << c.url;
}

// The base name is capped at kMaxLogBaseName, so the whole file name with its time stamp and
// extension still fits in 255 bytes.
TEST(LogBaseName, AVeryLongUrlStillGivesAFileNameTheFileSystemTakes) {
    std::string url = "http://" + std::string(400, 'a');
    std::string base = LogBaseName(url);
    EXPECT_EQ(kMaxLogBaseName, base.size());
    EXPECT_LE(FileNameOf(LogFileName("/tmp", base, TimePoint{})).size(), 255u);
}

// The stamp is MMDDhhmm with seconds dropped: 14 March at 09:05:59 gives 03140905, the same in
// LOGS and ERRORS. A failure profile takes .qv2 and its own time, so 31 December at 00:07 gives
// 12310007.
TEST(LogNames, MonthDayHourAndMinuteOfTheRunStartInBothDirectories) {
    test::LogFixture f;
    RunLogs logs = MakeRunLogs(f.state, "http://host/shop/index.htm", test::LocalTime(2002, 3, 14, 9, 5, 59));
    EXPECT_EQ(JoinPath(f.state.LogsDir, "host-shop-index.htm-03140905.HTM"), logs.SubmitLog);
    EXPECT_EQ(JoinPath(f.state.ErrorsDir, "host-shop-index.htm-03140905.HTM"), logs.ErrorLog);
    EXPECT_EQ("host-shop-index.htm", logs.BaseName);
    EXPECT_EQ(JoinPath(f.state.ErrorsDir, "host-shop-index.htm-12310007.qv2"),
              FailureProfilePath(f.state.ErrorsDir, logs.BaseName, test::LocalTime(2002, 12, 31, 0, 7)));
}

// Only a RunProfile given as a path counts as batch mode; a bare name such as "DEEP" does not.
TEST(LogNames, BatchModeOnlyForAProfilePath) {
    ProgramState state;
    EXPECT_FALSE(IsBatchMode(state));
    state.RunProfile = "DEEP";
    EXPECT_FALSE(IsBatchMode(state));
    state.RunProfile = "/home/me/site.qv2";
    EXPECT_TRUE(IsBatchMode(state));
}

// The cut never ends inside a UTF-8 sequence, so it may return fewer bytes than the limit.
TEST(LogText, CutsAtTheLimitWithoutSplittingACharacter) {
    EXPECT_EQ("abc", CutToBytes("abcdef", 3));
    EXPECT_EQ("abcdef", CutToBytes("abcdef", 6));
    // "é" is two bytes: a cut between them leaves it out whole.
    EXPECT_EQ("ab", CutToBytes("ab\xC3\xA9z", 3));
    EXPECT_EQ("ab\xC3\xA9", CutToBytes("ab\xC3\xA9z", 4));
    // A four-byte character cut after its second and third byte.
    EXPECT_EQ("a", CutToBytes("a\xF0\x9F\x98\x80", 3));
    EXPECT_EQ("a", CutToBytes("a\xF0\x9F\x98\x80", 4));
    // Single-byte text of another code page (Latin-1 "é" = 0xE9) is cut by bytes.
    EXPECT_EQ("ab\xE9", CutToBytes("ab\xE9\xE9", 3));
}

// The result fits in one byte less than the buffer size, so 256 gives 255. The longest %s value is
// shortened so the fixed text stays whole.
TEST(LogText, APieceTooLongForItsBufferKeepsItsFixedText) {
    std::string path(400, 'p');
    std::string piece = FormatPiece(256, "<a href=\"file://%s \"> Verbose Error Log</a><BR><BR>\n", {path});
    EXPECT_EQ(255u, piece.size());
    EXPECT_EQ(0u, piece.find("<a href=\"file://ppp"));
    EXPECT_TRUE(piece.ends_with(" \"> Verbose Error Log</a><BR><BR>\n"));
    // Short values are left alone; of several, the longest gives way.
    EXPECT_EQ("[ab][cd]", FormatPiece(256, "[%s][%s]", {"ab", "cd"}));
    std::string debugInfo =
        FormatPiece(256, "Program Debugging Information:<BR>DIR: %s<BR>VER: %s<BR>DAT: %s<BR><BR>",
                    {std::string(400, 'd'), "1.93.B", "October 10, 1999"});
    EXPECT_EQ(255u, debugInfo.size());
    EXPECT_TRUE(debugInfo.ends_with("ddd<BR>VER: 1.93.B<BR>DAT: October 10, 1999<BR><BR>"));
}

TEST(LogText, HtmlEscapeTurnsMarkupIntoText) {
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"Plain Site 1", "Plain Site 1"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Table </TABLE> Engine", "Table &lt;/TABLE&gt; Engine"},
        {"a&b", "a&amp;b"},
        {"&amp;", "&amp;amp;"},  // an entity in the data is data too
        {"\" onmouseover='x'", "&quot; onmouseover=&#39;x&#39;"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 passes unchanged
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.escaped, HtmlEscape(c.text)) << c.text;
}

// FormatSpan counts hours within a day, so 25 hours shows as 01. MinutesPart gives the minutes
// within the hour: 150 s gives 2 and 3630 s gives 0.
TEST(LogText, SpansAndMinutesParts) {
    EXPECT_EQ("00:00:00", FormatSpan(0));
    EXPECT_EQ("01:02:05", FormatSpan(3725));
    EXPECT_EQ("01:00:00", FormatSpan(25 * 3600));  // hours within a day
    EXPECT_EQ(2, MinutesPart(150));
    EXPECT_EQ(0, MinutesPart(3600 + 30));  // minutes counted within the hour
}

}  // namespace
}  // namespace qv
