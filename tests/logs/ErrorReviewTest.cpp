/*
 * Tests the error review. It covers the mail body built from an error log and the "Errors Found"
 * dialog, which opens, declines or mails that log over SMTP. It also covers ShowErrorsFound, which
 * fills that dialog from program state, and the error list dialog, which opens chosen logs in a
 * browser. Mail goes to a LoopbackSmtp server or to a loopback port with no listener, and browser
 * starts are read back through the FakeBrowser recording script. Dialogs are driven by calling
 * OnCommand directly and reading Ended and ExitCode, with Restart before one dialog takes another
 * command.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../kwcheck/FakeBrowser.h"
#include "LoopbackSmtp.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "kwcheck/BrowserLookup.h"
#include "logs/ErrorListDlg.h"
#include "logs/ErrorReview.h"
#include "logs/ErrorsFoundDlg.h"
#include "platform/Paths.h"
#include "state/Program.h"

namespace qv {
namespace {

using Args = std::vector<std::string>;
namespace efc = errors_found_ctl;
namespace elc = error_list_ctl;

// A loopback port that nothing listens on.
uint16_t ClosedPort() {
    // Binding to port 0 lets the system pick a free loopback port, which getsockname reads back.
    // The socket is then closed without listening, so a connection to that port finds no listener.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The log has CRLF line ends, an empty line in the middle and a line starting with a dot, which
// SMTP message data must carry with the dot doubled.
const char* const kLog =
    "<HTML><BODY>\r\n"
    "<TR><TD>Site One</TD></TR>\r\n"
    "\r\n"
    ".hidden dot line\r\n"
    "<TR><TD>Site Two</TD></TR>\r\n"
    "</BODY></HTML>\r\n";

// CRLF becomes LF, lines after the empty line are kept and the body ends with one extra empty
// line: "a\nb" gives "a\nb\n\n". A missing file gives an empty body.
TEST(ErrorLogMailBody, TheWholeLogGoesEvenPastAnEmptyLine) {
    test::TempDir dir;
    WriteWholeFile(dir.File("log.htm"), kLog);
    EXPECT_EQ(
        "<HTML><BODY>\n<TR><TD>Site One</TD></TR>\n\n.hidden dot line\n<TR><TD>Site Two</TD></TR>\n"
        "</BODY></HTML>\n\n",
        ErrorLogMailBody(dir.File("log.htm")));
    WriteWholeFile(dir.File("lf.htm"), "a\nb");
    EXPECT_EQ("a\nb\n\n", ErrorLogMailBody(dir.File("lf.htm")));
    EXPECT_EQ("", ErrorLogMailBody(dir.File("missing.htm")));
}

class ErrorsFoundTest : public ::testing::Test {
protected:
    // SetUp writes the log the dialog will mail and fills every field a mailing needs except the
    // server, which Mail sets on each call.
    void SetUp() override {
        WriteWholeFile(logPath, kLog);
        dialog.ErrorLogPath = logPath;
        dialog.Recipient = "support@quorvantix.example";
        dialog.Sender = "user@example.org";
        dialog.MailTimeouts = {2000, 2000};
    }
    // Restart readies the dialog for another command; MailLog is expected to end the dialog
    // whatever the outcome, and the exit code is returned for the tests to compare.
    int Mail(const std::string& server) {
        dialog.MailServer = server;
        dialog.Restart();
        dialog.OnCommand(efc::MailLog);
        EXPECT_TRUE(dialog.Ended());
        return dialog.ExitCode();
    }
    test::TempDir dir;
    std::string logPath = dir.File("site-10101530.HTM");
    test::ScriptedUi ui;
    CErrorsFoundDlg dialog{ui};
};

// Yes ends with IDOK and Not now with IDCANCEL; the Restart between them lets the same dialog take
// the second command.
TEST_F(ErrorsFoundTest, QuestionTextsAndTheTwoPlainAnswers) {
    const Form& form = dialog.GetForm();
    EXPECT_EQ("Errors Found....", form.Caption());
    EXPECT_EQ(kErrorsFoundQuestion, form.Text(efc::Text));
    EXPECT_EQ("YES!", form.Text(efc::Yes));
    EXPECT_EQ("Nope, not now.", form.Text(efc::NotNow));
    EXPECT_EQ("Mail ErrorLog to Tech Support", form.Text(efc::MailLog));
    dialog.OnCommand(efc::Yes);
    EXPECT_EQ(IDOK, dialog.ExitCode());
    dialog.Restart();
    dialog.OnCommand(efc::NotNow);
    EXPECT_EQ(IDCANCEL, dialog.ExitCode());
}

// A successful mailing still ends with IDCANCEL and shows one "Thank you" message. The server's
// log shows HELO, then MAIL FROM with the sender, then RCPT TO with the recipient. Its one message
// starts with the From line and a fixed Subject line.
TEST_F(ErrorsFoundTest, MailingToAServerThatAcceptsThanksAndCloses) {
    test::LoopbackSmtp server;
    EXPECT_EQ(IDCANCEL, Mail(server.Address()));
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ("Thank you", ui.messages[0].text);
    EXPECT_EQ("ErrorLog Mailed", ui.messages[0].caption);

    std::vector<std::string> commands = server.Commands();
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(0u, commands[0].rfind("HELO ", 0));
    EXPECT_EQ("MAIL FROM:<user@example.org>", commands[1]);
    EXPECT_EQ("RCPT TO:<support@quorvantix.example>", commands[2]);
    ASSERT_EQ(1u, server.Messages().size());
    const std::string message = server.Messages()[0];
    EXPECT_EQ(0u, message.find("From: user@example.org\r\nSubject: QV1: Error Log\r\n"));
    // Every line arrived, the one after the empty line and a doubled dot too.
    EXPECT_NE(std::string::npos, message.find("Site One"));
    // The doubled dot shows the line ".hidden dot line" was dot-stuffed on the wire.
    EXPECT_NE(std::string::npos, message.find("\r\n..hidden dot line\r\n"));
    EXPECT_NE(std::string::npos, message.find("Site Two"));
    EXPECT_NE(std::string::npos, message.find("</BODY></HTML>"));
}

// Three failures are tried: a greeting of 554, a server that greets but is built to refuse the
// recipient with 550, and a port with no listener. Each ends with IDCANCEL and one message
// captioned "ErrorLog Not Mailed" that quotes the server's reply or names the address it could not
// reach.
TEST_F(ErrorsFoundTest, AFailedMailingSaysSoAndQuotesTheReason) {
    struct Case {
        const char* what;
        std::string expected;  // a piece of the message
    };
    test::LoopbackSmtp refusing("554 no mail from you\r\n");
    test::LoopbackSmtp rcptRefused("220 loopback.test\r\n", "550 no such mailbox\r\n");
    const uint16_t closed = ClosedPort();
    const std::pair<std::string, Case> cases[] = {
        {refusing.Address(), {"refusing greeting", "Couldn't decode response 554 no mail from you"}},
        {rcptRefused.Address(), {"recipient refused", "550 no such mailbox"}},
        {"127.0.0.1:" + std::to_string(closed), {"nobody listening", "Couldn't Connect To 127.0.0.1:"}},
    };
    for (const auto& [server, c] : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        EXPECT_EQ(IDCANCEL, Mail(server));
        ASSERT_EQ(1u, ui.messages.size());
        EXPECT_NE("Thank you", ui.messages[0].text);
        EXPECT_EQ("ErrorLog Not Mailed", ui.messages[0].caption);
        EXPECT_NE(std::string::npos, ui.messages[0].text.find("could not be mailed")) << ui.messages[0].text;
        EXPECT_NE(std::string::npos, ui.messages[0].text.find(c.expected)) << ui.messages[0].text;
    }
}

// A deleted log still sends a message made of the two headers, empty lines and the closing dot,
// and the user is thanked as for any mailing.
TEST_F(ErrorsFoundTest, AVanishedLogIsMailedEmpty) {
    DeleteFileIfPresent(logPath);
    test::LoopbackSmtp server;
    Mail(server.Address());
    ASSERT_EQ(1u, server.Messages().size());
    EXPECT_EQ("From: user@example.org\r\nSubject: QV1: Error Log\r\n\r\n\r\n\r\n.\r\n", server.Messages()[0]);
    EXPECT_EQ("Thank you", ui.messages.at(0).text);
}

class ShowErrorsFoundTest : public ::testing::Test {
protected:
    // The state gets a server, a sender and a support address; the dialog test below checks that
    // ShowErrorsFound copies them into MailServer, Sender and Recipient.
    void SetUp() override {
        program.state.Global.SmtpServer = "mail.vendor.example:2525";
        program.state.Global.EMail = "me@example.org";
        program.state.SupportMailAddress = "help@vendor.example";
    }
    test::TempDir dir;
    test::FakeBrowser browser{dir.path()};
    test::ScopedEnv ie{kDefaultBrowserVariable, browser.Path()};
    test::ScriptedUi ui;
    FakeClock clock;
    Program program{ui, clock};
    const std::string log = dir.File("ERRORS/www.example.com-10101530.HTM");
};

TEST_F(ShowErrorsFoundTest, YesOpensTheLogInTheBrowser) {
    // The queued callback answers the next modal dialog: it checks the copied fields, presses Yes
    // and returns IDOK. The log then opens in the default-browser script, and modalKinds shows
    // that exactly one CErrorsFoundDlg was shown.
    ui.QueueDialog([&](DialogModel& m) {
        auto& d = static_cast<CErrorsFoundDlg&>(m);
        EXPECT_EQ(log, d.ErrorLogPath);
        EXPECT_EQ("help@vendor.example", d.Recipient);
        EXPECT_EQ("mail.vendor.example:2525", d.MailServer);
        EXPECT_EQ("me@example.org", d.Sender);
        d.OnCommand(efc::Yes);
        return IDOK;
    });
    ShowErrorsFound(program, log);
    EXPECT_EQ(std::vector<std::string>{"CErrorsFoundDlg"}, ui.modalKinds);
    EXPECT_EQ((Args{log}), browser.NextStart());
}

// Not now opens nothing. The second display returns IDOK without pressing a button, and its log is
// the only start recorded, so the dialog's result alone decides whether the log opens.
TEST_F(ShowErrorsFoundTest, NotNowOpensNothing) {
    ui.QueueDialog([](DialogModel& m) {
        m.OnCommand(efc::NotNow);
        return IDCANCEL;
    });
    ShowErrorsFound(program, log);
    // The next display is the first one the browser sees.
    ui.QueueDialog([](DialogModel&) { return IDOK; });
    ShowErrorsFound(program, log + ".second");
    EXPECT_EQ((Args{log + ".second"}), browser.NextStart());
    EXPECT_EQ(1, browser.Starts());
}

class ErrorListTest : public ::testing::Test {
protected:
    // Each path is appended with the fake clock's time and the browser path is set; Restart comes
    // before OnInitDialog, which fills the list from ErrorLogList.
    void Open(const std::vector<std::string>& paths) {
        for (const std::string& p : paths) dialog.ErrorLogList.push_back({p, clock.Now()});
        dialog.BrowserPath = browser.Path();
        dialog.Restart();
        dialog.OnInitDialog();
    }
    ListBox& Logs() { return dialog.GetForm().List(elc::Logs); }
    test::TempDir dir;
    test::FakeBrowser browser{dir.path()};
    FakeClock clock;
    CErrorListDlg dialog;
};

// Paths are sorted without regard to case, so alpha comes before Beta though 'B' sorts before 'a'
// by byte. Duplicates collapse into one line, both exact ones (zeta twice) and ones differing only
// by case (alpha and ALPHA), and the first line is selected.
TEST_F(ErrorListTest, LinesAreSortedOnceEachAndTheFirstIsSelected) {
    EXPECT_EQ("Processing Error(s)", dialog.GetForm().Caption());
    EXPECT_EQ("Please select an error log from the list below.", dialog.GetForm().Text(elc::Text));
    EXPECT_EQ("View Selected", dialog.GetForm().Text(elc::ViewSelected));
    EXPECT_EQ("Finished", dialog.GetForm().Text(elc::Finished));
    Open({"/w/ERRORS/zeta.com-10101530.HTM", "/w/ERRORS/alpha.com-10101531.HTM",
          "/w/ERRORS/zeta.com-10101530.HTM", "/w/ERRORS/Beta.com-10101532.HTM",
          "/w/ERRORS/ALPHA.com-10101531.HTM"});
    EXPECT_EQ((std::vector<std::string>{"/w/ERRORS/alpha.com-10101531.HTM", "/w/ERRORS/Beta.com-10101532.HTM",
                                        "/w/ERRORS/zeta.com-10101530.HTM"}),
              Logs().Items());
    EXPECT_EQ(0, Logs().CurrentSelection());
}

// View Selected opens the selected log and leaves the dialog open; only Finished ends it, with
// IDCANCEL.
TEST_F(ErrorListTest, ViewSelectedOpensTheLogAndStaysOpenFinishedCloses) {
    const std::string withBlank = dir.File("my site-10101530.HTM");
    Open({dir.File("b.HTM"), withBlank});
    dialog.OnCommand(elc::ViewSelected);
    EXPECT_FALSE(dialog.Ended());
    EXPECT_EQ((Args{dir.File("b.HTM")}), browser.NextStart());
    Logs().SetCurrentSelection(1);
    dialog.OnCommand(elc::ViewSelected);
    EXPECT_EQ((Args{withBlank}), browser.NextStart()) << "a blank in the path stays inside one argument";
    dialog.OnCommand(elc::Finished);
    EXPECT_TRUE(dialog.Ended());
    EXPECT_EQ(IDCANCEL, dialog.ExitCode());
}

// A line starting with "-" is opened as a path under the current directory, not passed on as it
// stands.
TEST_F(ErrorListTest, ALineThatLooksLikeAnOptionOpensAsAPath) {
    Open({"-remote=x.HTM"});
    dialog.OnCommand(elc::ViewSelected);
    EXPECT_EQ((Args{CurrentDirectory() + "/-remote=x.HTM"}), browser.NextStart());
}

// With the selection cleared, View Selected starts nothing, so only one start is recorded in
// total. A dialog with no logs ignores View Selected and stays open.
TEST_F(ErrorListTest, WithoutASelectionNothingStarts) {
    Open({dir.File("a.HTM")});
    Logs().SetSelected(0, false);
    dialog.OnCommand(elc::ViewSelected);
    Logs().SetCurrentSelection(0);
    dialog.OnCommand(elc::ViewSelected);
    EXPECT_EQ((Args{dir.File("a.HTM")}), browser.NextStart());
    EXPECT_EQ(1, browser.Starts());

    CErrorListDlg empty;
    empty.BrowserPath = browser.Path();
    empty.OnInitDialog();
    empty.OnCommand(elc::ViewSelected);
    EXPECT_FALSE(empty.Ended());
    EXPECT_EQ(0, empty.GetForm().List(elc::Logs).Count());
}

}  // namespace
}  // namespace qv
