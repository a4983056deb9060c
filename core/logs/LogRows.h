#pragma once
// The texts one collected site leaves in the logs: its result row in the
// submission log and, when it failed, its error line with the detail text
// that says what went wrong. Names and texts from data are HTML-escaped.
#include <string>
#include <string_view>

#include "state/TransactionRecord.h"

namespace qv {

class SiteList;

// Every row a collected site leaves in the submission log begins with
// kRowStart; a failed site's row goes on with kFailureRowStart, a site the
// driver gave up on with kTerminatedRowStart. The report tells rows apart by
// these beginnings only: site names and texts inside are escaped data.
inline constexpr std::string_view kRowStart = "<TR><TD>";
inline constexpr std::string_view kFailureRowStart = "<FONT COLOR=#D00000><a href=\"";
inline constexpr std::string_view kTerminatedRowStart = "TERMINATED";

// The detail text is formatted into a buffer of this many bytes.
constexpr std::size_t kDetailTextBuffer = 1024;

// Which part of the run collected the site: the dispatch loop adds a
// category cell for every complex record of that name, the final phase looks
// only at the first record of that name.
enum class CollectPhase { Dispatch, Final };

// "SUCCESSFUL:<TD>" + name, then "<TD>Category: <TD>" + PickedCategory per
// complex record of that name (see CollectPhase).
std::string SuccessRow(const std::string& siteName, const SiteList& sites, CollectPhase phase);

// The failure row: a link to the site's anchor in the error log.
std::string FailureRow(const std::string& siteName, const std::string& errorLogPath);

// "<TR><TD><A NAME=\"name\">name<TD>" + detail + "</A>\n".
std::string ErrorLine(const std::string& siteName, const std::string& detail);

// The three detail texts, each at most 1,023 bytes.
std::string MailFailureText(const TransactionRecord& record);
std::string HttpFailureText(const TransactionRecord& record);
std::string OtherFailureText(const TransactionRecord& record);

// How the logs judge a collected record: HTTP_RC, SMTP_RC and Result all 1.
// The driver decides its verdict with the same rule, so that a site is never
// counted one way and logged the other.
bool TransactionSucceeded(const TransactionRecord& record);

// The detail text a failed record gets (mail, HTTP or other failure), and
// whether it comes with a failure dump to HTMLDUMP.WRI.
struct FailureDetail {
    std::string text;
    bool dump = false;
};
FailureDetail DescribeFailure(const TransactionRecord& record);

}  // namespace qv
