#include "submit/SubmissionWorker.h"

#include <chrono>
#include <memory>

#include "logs/LogText.h"
#include "net/HttpTransaction.h"
#include "net/PageSession.h"
#include "net/SmtpConnection.h"
#include "net/SmtpMessage.h"
#include "platform/Clock.h"
#include "state/TransactionRecord.h"
#include "submit/IndexNow.h"

namespace qv {

namespace {

enum class Verdict { Success, Failure };

Verdict HttpStopped(TransactionRecord& r) {
    r.HTTP_ERROR = "Process Stopped";
    r.HTTP_RC = 0;
    return Verdict::Failure;
}

// The form page is fetched first, as a browser would, into a private record.
// Its failure is noted but does not stop the submission.
bool FetchFormPage(TransactionRecord& r, Clock& clock, Verdict& verdict) {
    auto page = std::make_unique<TransactionRecord>();
    ResetHttpPart(*page);
    page->HTTP_METHOD = "GET";
    page->HTTP_URL = r.HTTP_FORMURL.view();
    page->HTTP_TIMEOUT_SEC = kFormPageTimeoutSec;
    page->HTTP_READPAGE = 0;
    ThreadControl& c = r.Control;
    if (c.KILLVAR) {
        verdict = HttpStopped(r);
        return false;
    }
    TimePoint before = clock.Now();
    RunHttpTransaction(*page, r.Settings.LogsDir, clock, &c.KILLVAR);
    TimePoint after = clock.Now();
    if (c.KILLVAR) {
        verdict = HttpStopped(r);
        return false;
    }
    int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(after - before).count();
    if (MinutesPart(seconds) >= 2) {
        r.HTTP_ERROR = "HTTP Run-Time Timeout Exception";
        r.HTTP_RC = 0;
        verdict = Verdict::Failure;
        return false;
    }
    if (page->HTTP_RC == 0) {
        r.HTTP_ERROR = "FORM URL Failure: [" + r.HTTP_FORMURL.str() + "]";
        r.HTTP_HTTP_STATUS = page->HTTP_HTTP_STATUS.view();
    } else if (page->HTTP_HTTP_RC >= 400) {
        r.HTTP_ERROR = "FORM URL Exception: [" + r.HTTP_FORMURL.str() + "]";
        r.HTTP_HTTP_STATUS = page->HTTP_HTTP_STATUS.view();
    }
    return true;
}

Verdict HttpPath(TransactionRecord& r, Clock& clock) {
    ThreadControl& c = r.Control;
    if (!r.HTTP_FORMURL.empty()) {
        Verdict verdict = Verdict::Success;
        if (!FetchFormPage(r, clock, verdict)) return verdict;
    }
    if (c.KILLVAR) return HttpStopped(r);
    r.HTTP_READPAGE = r.Settings.HtmlLog;
    if (c.KILLVAR) return HttpStopped(r);
    RunHttpTransaction(r, r.Settings.LogsDir, clock, &c.KILLVAR);
    // Ended by the stop request: what was submitted is not known.
    if (c.KILLVAR && r.HTTP_HTTP_RC == kErrorStopped) return HttpStopped(r);
    if (r.HTTP_RC == 0) {
        r.HTTP_ERROR = "HTTP.rc Failure";
        return Verdict::Failure;
    }
    if (r.HTTP_HTTP_RC >= 400) {
        r.HTTP_ERROR = "HTTP Status Exception";
        return Verdict::Failure;
    }
    return Verdict::Success;
}

// An IndexNow endpoint is asked with one GET; its status has a meaning of
// its own, the rest is judged as for any target.
Verdict IndexNowPath(TransactionRecord& r, Clock& clock) {
    if (r.Control.KILLVAR) return HttpStopped(r);
    r.HTTP_METHOD = "GET";
    r.HTTP_READPAGE = r.Settings.HtmlLog;
    RunHttpTransaction(r, r.Settings.LogsDir, clock);
    if (r.HTTP_RC == 0) {
        r.HTTP_ERROR = "HTTP.rc Failure";
        return Verdict::Failure;
    }
    IndexNowVerdict judged = JudgeIndexNowStatus(static_cast<int>(r.HTTP_HTTP_RC));
    if (judged.handled) {
        if (judged.success) {
            if (r.HTTP_HTTP_RC == 202) r.RESULT_NOTE = judged.meaning;
            return Verdict::Success;
        }
        r.HTTP_ERROR = judged.meaning;
        return Verdict::Failure;
    }
    if (r.HTTP_HTTP_RC >= 400) {
        r.HTTP_ERROR = "HTTP Status Exception";
        return Verdict::Failure;
    }
    return Verdict::Success;
}

// A mail submission counts only when the server took the connection and the
// message itself; the copy to the support mailbox never changes the verdict.
Verdict MailPath(TransactionRecord& r, Clock& clock) {
    if (r.Control.KILLVAR) {
        r.SMTP_ERROR = "Process Stopped";
        r.SMTP_RC = 0;
        return Verdict::Failure;
    }
    const WorkerSettings& s = r.Settings;
    CSmtpMessage submission;
    submission.From = s.EMail;
    submission.AddRecipient(r.SMTP_TO.str(), "");
    submission.Subject = r.SMTP_SUBJECT.str();
    submission.Body = r.SMTP_BODY.str();

    CSmtpMessage copy;
    copy.From = s.EMail;
    copy.AddRecipient(s.SupportMailAddress);
    copy.Subject = r.SMTP_SUBJECT.str();
    copy.Body = r.SMTP_SERVER.str() + "\n" + r.SMTP_SUBJECT.str() + "\n" + r.SMTP_TO.str() + "\n" +
                r.SMTP_BODY.str() + "\n";

    std::string host;
    uint16_t port = 25;
    SplitMailServer(s.SmtpServer, host, port);
    CSmtpConnection connection(host, port, &clock);
    connection.SetStop(&r.Control.KILLVAR);
    bool sent = connection.Connect() && connection.SendMail(submission);
    std::string error = connection.Error;
    if (s.SiteLog && connection.Connected) connection.SendMail(copy);
    connection.Disconnect();
    if (!sent) {
        r.SMTP_ERROR = error;
        r.SMTP_RC = 0;
        return Verdict::Failure;
    }
    return Verdict::Success;
}

}  // namespace

void SubmissionWorker(void* argument) {
    auto& r = *static_cast<TransactionRecord*>(argument);
    ThreadControl& c = r.Control;
    Clock& clock = r.Settings.clock ? *r.Settings.clock : DefaultClock();
    // KILLVAR is left as the driver set it when it filled the slot: clearing it
    // here would lose an "ABORT" pressed between the start and this line.
    c.Success = 1;
    c.Finished = 0;
    c.Status.Set("");

    Verdict verdict;
    const std::string_view method = r.HTTP_METHOD.view();
    if (method == "POST" || method == "GET") {
        verdict = HttpPath(r, clock);
    } else if (method == kIndexNowMethod) {
        verdict = IndexNowPath(r, clock);
    } else if (method.substr(0, 6) == "MAILTO") {
        verdict = MailPath(r, clock);
    } else {
        r.SMTP_ERROR = "No Site Data Format Type";
        r.HTTP_ERROR = "No Site Data Format Type";
        r.HTTP_RC = 0;
        r.SMTP_RC = 0;
        verdict = Verdict::Failure;
    }
    if (verdict == Verdict::Success) {
        c.Success = 1;
    } else {
        c.Result = 0;
        c.Success = 0;
    }
    c.Finished = 1;
    if (WakeSignal* wake = r.Settings.wake) wake->Notify();
    // Last touch: once this is 0 the Program may reuse the record or be
    // destroyed with its wake signal.
    c.WorkerRunning = 0;
}

bool StartSubmissionWorker(TransactionRecord& record) {
    ThreadControl& c = record.Control;
    c.WorkerRunning = 1;
    c.Thread = StartThread(kWorkerStackBytes, SubmissionWorker, &record);
    if (c.Thread.Valid()) return true;
    c.WorkerRunning = 0;
    record.HTTP_ERROR = "Could not start a worker thread";
    record.HTTP_RC = 0;
    record.SMTP_RC = 0;
    c.Result = 0;
    c.Success = 0;
    c.Finished = 1;
    return false;
}

}  // namespace qv
