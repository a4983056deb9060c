/*
 * Shows the errors-found question after an interactive run and, on "YES!", opens the run's error
 * log in the browser.
 */
#include "logs/ErrorReview.h"

#include "kwcheck/KeywordCheck.h"
#include "logs/ErrorsFoundDlg.h"
#include "state/Program.h"

namespace qv {

void ShowErrorsFound(Program& program, const std::string& errorLogPath) {
    CErrorsFoundDlg dialog(program.ui);
    dialog.MailServer = program.state.Global.SmtpServer;
    dialog.Recipient = program.state.SupportMailAddress;
    dialog.ErrorLogPath = errorLogPath;
    dialog.Sender = program.state.Global.EMail;
    // Only "YES!" returns IDOK; mailing the log closes the dialog with Cancel, so nothing opens
    // then.
    if (program.ui.RunModal(dialog) != IDOK) return;
    OnKeywordCheck(program, errorLogPath);
}

}  // namespace qv
