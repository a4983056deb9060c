/*
 * Tests how main-window fields become profile values: EncodeFormValue's escaping on its own, then
 * CaptureProfile copying controls into ProfileValues with trimming, URL encoding and description
 * line-break handling.
 */
#include <gtest/gtest.h>

#include "ScriptedUi.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/CaptureProfile.h"

namespace qv {
namespace {

// Letters, digits, '.' and '+' pass through unchanged. Every other byte, including '-', '_', ':'
// and '/', becomes '%' followed by two upper-case hex digits. A space becomes %20, not '+', and
// empty input stays empty.
TEST(EncodeFormValue, KeepsLettersDigitsDotAndPlusOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"http://www.my-site.com/a_b", "http%3A%2F%2Fwww.my%2Dsite.com%2Fa%5Fb"},
        {"A1.+z", "A1.+z"},
        {"a b", "a%20b"},
        {std::string("caf\xE9"), "caf%E9"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, EncodeFormValue(c.in)) << c.in;
}

class CaptureProfileTest : public ::testing::Test {
protected:
    test::ScriptedUi ui;
    FakeClock clock;
    Program program{ui, clock};
    Form& form = program.MainForm();
};

// Each entry takes its control's text, with two exceptions. The URL in entry 18 is stored encoded.
// The phone is trimmed and stored in both entry 28 and entry 30.
TEST_F(CaptureProfileTest, FillsEveryEntryFromItsField) {
    for (int i = 0; i < kProfileValueCount; ++i)
        form.SetText(ProfileValueControl(i), "v" + std::to_string(i));
    form.SetText(ctl::Url, "http://x.com/");
    form.SetText(ctl::Phone, " 555-1234 ");
    CaptureProfile(program.state, form);
    EXPECT_EQ("v0", program.state.ProfileValues[0]);
    EXPECT_EQ("v15", program.state.ProfileValues[15]);
    EXPECT_EQ("v17", program.state.ProfileValues[17]);
    EXPECT_EQ("http%3A%2F%2Fx.com%2F", program.state.ProfileValues[18]);
    EXPECT_EQ("555-1234", program.state.ProfileValues[28]);
    EXPECT_EQ(program.state.ProfileValues[28], program.state.ProfileValues[30]);
    EXPECT_EQ("v21", program.state.ProfileValues[21]);  // first name from 1052
}

// A field of spaces clears the old value instead of keeping it. The URL is trimmed before it is
// encoded.
TEST_F(CaptureProfileTest, BlankFieldsAndOldValuesBecomeEmpty) {
    program.state.ProfileValues[20] = "stale";
    form.SetText(ctl::Company, "    ");
    form.SetText(ctl::Url, " http://a.b ");
    CaptureProfile(program.state, form);
    EXPECT_EQ("", program.state.ProfileValues[20]);
    EXPECT_EQ("http%3A%2F%2Fa.b", program.state.ProfileValues[18]);
}

// A CR CR LF run is dropped, rejoining the word it split. Any other CR LF, lone LF or lone CR
// becomes one space, so a blank line gives two spaces. A trailing break leaves nothing, and a
// backslash before 'n' stays as typed.
TEST_F(CaptureProfileTest, DescriptionDropsSoftBreaksAndTypedBreaksBecomeBlanks) {
    struct Case {
        const char* typed;
        const char* captured;
    } cases[] = {
        {"A long para\r\r\ngraph.\r\nSecond one.\r\n", "A long paragraph. Second one."},
        {"one\ntwo\rthree\r\n\r\nfour", "one two three  four"},
        {"C:\\new folder", "C:\\new folder"},
    };
    for (const auto& c : cases) {
        form.SetText(ctl::Description, c.typed);
        CaptureProfile(program.state, form);
        EXPECT_EQ(c.captured, program.state.ProfileValues[16]) << c.typed;
    }
}

}  // namespace
}  // namespace qv
