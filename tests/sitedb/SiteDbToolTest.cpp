// The maintainers' tool: encode/decode round trip and the check report, run
// as the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "SiteDbFixtures.h"
#include "TempDir.h"
#include "sitedb/SiteDbText.h"

namespace qv {
namespace {

using test::ReadFileOrEmpty;

// The tool is run as the built binary from the build directory, not linked in.
const std::string kTool = QV_BINARY_DIR "/qv-sitedb";

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Writes the input to a file, runs the tool through the shell with stdin, stdout and stderr
// redirected to files in dir, and reads both outputs back. Every path is wrapped in single quotes,
// so spaces in the temporary directory survive.
ToolRun RunTool(const test::TempDir& dir, const std::string& arguments, const std::string& input = "") {
    WriteWholeFile(dir.File("stdin"), input);
    std::string command = "'" + kTool + "' " + arguments + " < '" + dir.File("stdin") + "' > '" +
                          dir.File("stdout") + "' 2> '" + dir.File("stderr") + "'";
    int status = std::system(command.c_str());
    // A tool that did not exit normally, for example one killed by a signal, reports -1 instead of
    // an exit code.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {code, ReadFileOrEmpty(dir.File("stdout")), ReadFileOrEmpty(dir.File("stderr"))};
}

// A round trip covers a comment line, an untyped name with braces and a tilde, and a category
// tail. Encoding must give no warnings, and decoding must give back the exact input, including the
// final newline.
TEST(SiteDbText, EncodeDecodeRoundTrip) {
    const std::string plain =
        test::PlainLine("SE:Round Trip", {{2, "http://127.0.0.1:8642/submit/rt"}, {3, "GET"}}) +
        "\n# a comment line\n" + test::PlainLine("Untyped ~{}", {{3, "MAILTO"}}, {"cat", "A", "NULL"}) + "\n";
    SiteDbConversion encoded = EncodeSiteDatabase(plain);
    ASSERT_TRUE(encoded.ok);
    EXPECT_TRUE(encoded.warnings.empty());
    SiteDbConversion decoded = DecodeSiteDatabase(encoded.output);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(plain, decoded.output);
}

TEST(SiteDbText, CrLfInputAndAMissingLastLineEnd) {
    // A CR LF end is read as a single line end, and a last line without an end still becomes an
    // output line that ends in LF.
    SiteDbConversion encoded = EncodeSiteDatabase("AB\r\nC");
    ASSERT_TRUE(encoded.ok);
    EXPECT_EQ("3334\n35\n", encoded.output);
}

// One unstorable character anywhere fails the whole encoding: the output is empty, and each bad
// line gets an error with its 1-based line and column. A tab is reported by its code and a
// non-ASCII byte by its hex value.
TEST(SiteDbText, UnstorableCharactersFailTheWholeEncoding) {
    SiteDbConversion r = EncodeSiteDatabase("fine line\nbad\there\ncaf\xc3\xa9\n");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.output.empty());
    ASSERT_EQ(2u, r.errors.size());
    EXPECT_NE(std::string::npos, r.errors[0].find("line 2, column 4: tab (code 9)")) << r.errors[0];
    EXPECT_NE(std::string::npos, r.errors[1].find("line 3, column 4: byte 0xC3")) << r.errors[1];
}

TEST(SiteDbText, WarningsForLinesTheLoaderTreatsSpecially) {
    SiteDbConversion r = EncodeSiteDatabase("SE:Too|short\n\nafter the end\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(2u, r.warnings.size());
    EXPECT_NE(std::string::npos, r.warnings[0].find("line 1")) << r.warnings[0];
    EXPECT_NE(std::string::npos, r.warnings[1].find("line 2 is empty")) << r.warnings[1];
}

// Decoding accepts only digits and reports the first bad character with its line and column.
TEST(SiteDbText, DecodeRefusesNonDigits) {
    SiteDbConversion r = DecodeSiteDatabase("3334\n33x4\n");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(1u, r.errors.size());
    EXPECT_NE(std::string::npos, r.errors[0].find("line 2, column 3: 'x'")) << r.errors[0];
}

// Through the standard streams, the encoded text contains only digits and newlines, and decoding
// it gives back the plain line.
TEST(SiteDbTool, EncodeAndDecodeThroughStandardStreams) {
    test::TempDir dir;
    const std::string plain = test::PlainLine("WN:Tool Trip", {{3, "POST"}}) + "\n";
    ToolRun enc = RunTool(dir, "encode", plain);
    ASSERT_EQ(0, enc.exitCode) << enc.err;
    EXPECT_EQ(std::string::npos, enc.out.find_first_not_of("0123456789\n"));
    ToolRun dec = RunTool(dir, "decode", enc.out);
    ASSERT_EQ(0, dec.exitCode) << dec.err;
    EXPECT_EQ(plain, dec.out);
}

// A control byte fails the run with exit code 1: nothing goes to stdout, and the error goes to
// stderr.
TEST(SiteDbTool, AnUnstorableCharacterWritesNothing) {
    test::TempDir dir;
    WriteWholeFile(dir.File("plain.txt"), "good line\nbad\x01line\n");
    ToolRun stdoutRun = RunTool(dir, "encode", "good line\nbad\x01line\n");
    EXPECT_EQ(1, stdoutRun.exitCode);
    EXPECT_EQ("", stdoutRun.out);
    EXPECT_NE(std::string::npos, stdoutRun.err.find("line 2, column 4: byte 0x01")) << stdoutRun.err;

    // With file arguments, a failed encoding does not create the output file.
    ToolRun fileRun = RunTool(dir, "encode '" + dir.File("plain.txt") + "' '" + dir.File("out.enc") + "'");
    EXPECT_EQ(1, fileRun.exitCode);
    EXPECT_FALSE(FileExists(dir.File("out.enc")));
}

// Trace: "# comment" is 9 characters and is ignored. The first Engine is listed and has a search
// URL. The second Engine is a dropped duplicate. Directory is kept and listed under the default
// filter, which gives 2 records and 2 listed names.
TEST(SiteDbTool, CheckReportsWhatTheLoaderSaw) {
    test::TempDir dir;
    test::WriteStoredDatabase(
        dir.File("sites.enc"),
        {"# comment", test::PlainLine("SE:Engine", {{32, "http://127.0.0.1:8642/search?q="}}),
         test::PlainLine("SE:Engine"), test::PlainLine("DR:Directory")});
    ToolRun r = RunTool(dir, "check '" + dir.File("sites.enc") + "'");
    ASSERT_EQ(0, r.exitCode) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("records in SiteList: 2\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("names listed: 2\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("duplicates dropped: 1\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("lines ignored (1 to 50 characters): 1\n")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("keyword-check entries: 1\n")) << r.out;

    // With the filter limited to SE, only Engine is listed.
    ToolRun filtered = RunTool(dir, "check '" + dir.File("sites.enc") + "' --site-types SE");
    EXPECT_NE(std::string::npos, filtered.out.find("names listed: 1\n")) << filtered.out;
    // An empty filter shows no type but "DF".
    ToolRun empty = RunTool(dir, "check '" + dir.File("sites.enc") + "' --site-types ''");
    EXPECT_EQ(0, empty.exitCode) << empty.err;
    EXPECT_NE(std::string::npos, empty.out.find("names listed: 0\n")) << empty.out;

    // Unlike the loader, which is silent about a missing file, check fails with exit 1 and says
    // so.
    ToolRun missing = RunTool(dir, "check '" + dir.File("none.enc") + "'");
    EXPECT_EQ(1, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.err.find("no such file")) << missing.err;

    // A directory in place of the file gives the loader's message, with the caption first.
    std::filesystem::create_directory(dir.File("locked.enc"));
    ToolRun locked = RunTool(dir, "check '" + dir.File("locked.enc") + "'");
    EXPECT_EQ(1, locked.exitCode);
    EXPECT_NE(std::string::npos,
              locked.err.find(
                  "Check File, try again: Could not open Sites Database.  The File may be busy or locked."))
        << locked.err;
}

// An unknown command gives exit code 2 and a usage line on stderr.
TEST(SiteDbTool, WrongUsageSaysHow) {
    test::TempDir dir;
    ToolRun r = RunTool(dir, "frobnicate");
    EXPECT_EQ(2, r.exitCode);
    EXPECT_NE(std::string::npos, r.err.find("usage:"));
}

}  // namespace
}  // namespace qv
