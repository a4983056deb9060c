/*
 * Asks after a failing run whether to view its error log, and can mail the log to support instead;
 * ErrorLogMailBody turns the file into the mail's text. The caller fills the public fields before
 * RunModal.
 */
#include "logs/ErrorsFoundDlg.h"

#include <fstream>
#include <new>

#include "net/MailJob.h"
#include "ui/Ui.h"

namespace qv {

namespace efc = errors_found_ctl;

std::string ErrorLogMailBody(const std::string& errorLogPath) {
    try {
        // Binary mode keeps the "\r" of CRLF lines, which the loop strips itself, so "a\r\nb\n"
        // gives "a\nb\n\n".
        std::ifstream in(errorLogPath, std::ios::binary);
        if (!in) return {};
        std::string body;
        std::string line;
        // The whole log goes out: an empty line in it is kept like any other.
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            body += line;
            body += '\n';
        }
        body += '\n';
        return body;
    } catch (const std::bad_alloc&) {
        // When building the body runs out of memory, the mail carries this text instead.
        return "Memory Error";
    }
}

CErrorsFoundDlg::CErrorsFoundDlg(Ui& ui) : ui_(ui) {
    Form& form = GetForm();
    form.SetCaption("Errors Found....");
    form.SetText(efc::Text, kErrorsFoundQuestion);
    form.SetText(efc::Yes, "YES!");
    form.SetText(efc::NotNow, "Nope, not now.");
    form.SetText(efc::MailLog, "Mail ErrorLog to Tech Support");
}

void CErrorsFoundDlg::OnCommand(int id) {
    if (id == efc::MailLog) {
        MailErrorLog();
        return;
    }
    DialogModel::OnCommand(id);
}

void CErrorsFoundDlg::MailErrorLog() {
    MailJob job;
    ResetMailJob(job);
    job.Subject = kErrorLogSubject;
    job.To = Recipient;
    job.From = Sender;
    job.Server = MailServer;
    const std::string body = ErrorLogMailBody(ErrorLogPath);
    // job.Body points into the local `body`, so it is cleared once SendMailOnce returns and the
    // job holds no pointer past that string.
    job.Body = body.c_str();
    SendMailOnce(job, MailTimeouts);
    job.Body = nullptr;

    if (job.Sent)
        ui_.MessageBox("Thank you", "ErrorLog Mailed");
    else
        ui_.MessageBox("The error log could not be mailed to Tech Support.\r\n" + job.Result.str(),
                       "ErrorLog Not Mailed", MessageIcon::Exclamation);
    EndDialog(IDCANCEL);
}

}  // namespace qv
