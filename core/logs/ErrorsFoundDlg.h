#pragma once
// The question after an interactive run with failures: show the error log
// now ("YES!"), not now, or mail it to the makers' support.
#include <string>

#include "net/ClientSocket.h"
#include "ui/DialogModel.h"

namespace qv {

class Ui;

namespace errors_found_ctl {
constexpr int Text = 0xFFFF;  // the static question text
constexpr int Yes = IDOK;
constexpr int NotNow = IDCANCEL;
constexpr int MailLog = 1096;
}  // namespace errors_found_ctl

inline constexpr const char* kErrorsFoundQuestion =
    "Errors were found during submission.  Do you want to display the error log?";
inline constexpr const char* kErrorLogSubject = "QV1: Error Log";

// The mail's body: every line of the log (line ends removed) followed by
// "\n", and one "\n" more at the end; empty when the file cannot be read.
std::string ErrorLogMailBody(const std::string& errorLogPath);

class CErrorsFoundDlg : public DialogModel {
public:
    explicit CErrorsFoundDlg(Ui& ui);
    std::string Kind() const override { return "CErrorsFoundDlg"; }

    // Set by the caller before the dialog is shown.
    std::string ErrorLogPath;
    std::string Recipient;   // the support mailbox
    std::string MailServer;  // SmtpServer
    std::string Sender;      // the user's EMail
    SocketTimeouts MailTimeouts;

    void OnCommand(int id) override;

private:
    // Mails the log and tells the user whether it went; the dialog then
    // closes with Cancel, so the log is not displayed.
    void MailErrorLog();

    Ui& ui_;
};

}  // namespace qv
