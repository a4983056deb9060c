/*
 * Builds the HTML fragments a collected site leaves in the submission and error logs, and the
 * detail text that explains a failure. SuccessRow and FailureRow make the body of the row, which
 * the caller puts after the row start. ErrorLine writes the anchored line that FailureRow's link
 * points to, using the same escaped site name. DescribeFailure picks one of three capped detail
 * texts from the record's HTTP and SMTP result codes. Every name and text taken from data passes
 * through HtmlEscape.
 */
#include "logs/LogRows.h"

#include "logs/LogText.h"
#include "state/SiteRecord.h"

namespace qv {

// Scans every record that has this site's name. In the Dispatch phase each complex record adds one
// category cell, so two complex records named alike give two cells. In the Final phase the loop
// stops after the first record with the name, whether or not that record is complex.
std::string SuccessRow(const std::string& siteName, const SiteList& sites, CollectPhase phase) {
    std::string row = "SUCCESSFUL:<TD>" + HtmlEscape(siteName);
    for (const auto& record : sites) {
        if (record->Name() != siteName) continue;
        if (record->Complex) row += "<TD>Category: <TD>" + HtmlEscape(record->PickedCategory);
        if (phase == CollectPhase::Final) break;
    }
    return row;
}

std::string FailureRow(const std::string& siteName, const std::string& errorLogPath) {
    // The link is left open, as the log has always had it.
    const std::string name = HtmlEscape(siteName);
    // The anchor after "#" is the same escaped name that ErrorLine writes into NAME, so the link
    // lands on this site's error line.
    return std::string(kFailureRowStart) + HtmlEscape(errorLogPath) + "#" + name + "\">FAILED:</FONT><TD>" +
           name;
}

std::string ErrorLine(const std::string& siteName, const std::string& detail) {
    const std::string name = HtmlEscape(siteName);
    return "<TR><TD><A NAME=\"" + name + "\">" + name + "<TD>" + HtmlEscape(detail) + "</A>\n";
}

std::string MailFailureText(const TransactionRecord& r) {
    // CutToBytes keeps the text within kDetailTextBuffer - 1 bytes without splitting a UTF-8
    // character, which leaves one byte of the buffer for its terminator.
    return CutToBytes(FormatText("SMTP.error [%d] [%s]", r.SMTP_RC, r.SMTP_ERROR.c_str()),
                      kDetailTextBuffer - 1);
}

std::string HttpFailureText(const TransactionRecord& r) {
    return CutToBytes(FormatText("HTTP.error [%d] [%s] [%s] [%s] [%d] [%s]", r.HTTP_RC, r.HTTP_ERROR.c_str(),
                                 r.HTTP_MESSAGE.c_str(), r.HTTP_URL.c_str(), static_cast<int>(r.HTTP_HTTP_RC),
                                 r.HTTP_HTTP_STATUS.c_str()),
                      kDetailTextBuffer - 1);
}

std::string OtherFailureText(const TransactionRecord& r) {
    return CutToBytes(
        FormatText("UnHandled Error RC: [%d] ERROR: [%s] HTTP_HOST:[%s] HTTP_RC:[%d] HTTP_ERROR:[%s] "
                   "HTTP_HTTP_RC:[%d] HTTP_HTTP_STATUS:[%s] SMTP_RC:[%d] SMTP_ERROR:[%s]",
                   r.Control.Result.load(), r.ErrorNote.c_str(), r.HTTP_HOST.c_str(), r.HTTP_RC,
                   r.HTTP_ERROR.c_str(), static_cast<int>(r.HTTP_HTTP_RC), r.HTTP_HTTP_STATUS.c_str(),
                   r.SMTP_RC, r.SMTP_ERROR.c_str()),
        kDetailTextBuffer - 1);
}

bool TransactionSucceeded(const TransactionRecord& r) {
    // Success needs all three codes to equal 1 exactly; 0 or any other value counts as failure.
    return r.HTTP_RC == 1 && r.SMTP_RC == 1 && r.Control.Result.load() == 1;
}

FailureDetail DescribeFailure(const TransactionRecord& r) {
    // No HTTP status arrived (a mail site, or a site never sent): the mail
    // text when the mail failed, else the catch-all text.
    if (r.HTTP_RC == 1 && r.HTTP_HTTP_RC == 1) {
        // An SMTP_RC of 0 marks a mail failure, which gets no dump. Any other SMTP value here
        // means the fault lies elsewhere, so the catch-all text listing every code is used and
        // dumped.
        if (r.SMTP_RC == 0) return {MailFailureText(r), false};
        return {OtherFailureText(r), true};
    }
    // Any other HTTP combination means the web request got a status or failed, so the HTTP text is
    // used, with a dump.
    return {HttpFailureText(r), true};
}

}  // namespace qv
