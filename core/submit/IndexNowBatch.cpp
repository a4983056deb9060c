/*
 * Posts a site's listed pages to IndexNow endpoints in bulk and logs the answers.
 * PostIndexNowBatches builds the JSON bodies once from the site's host and counts that host's
 * pages. It then gives each endpoint one row through PostToEndpoint, which sends the bodies in
 * order and stops at the first failure. WriteIndexNowLog turns those rows into an HTML table
 * appended to a file in the logs folder.
 */
#include "submit/IndexNowBatch.h"

#include <memory>

#include "logs/LogNames.h"
#include "logs/LogText.h"
#include "net/HttpTransaction.h"
#include "platform/AppendToFile.h"
#include "platform/Paths.h"
#include "state/ProgramState.h"
#include "state/SiteRecord.h"
#include "state/TransactionRecord.h"
#include "submit/IndexNow.h"

namespace qv {

namespace {

// Sends the bodies in order and returns one row for the endpoint. The row keeps the status and
// meaning of the last body sent, so a success row reports the final body's answer.
IndexNowBatchRow PostToEndpoint(const SiteRecord& site, const std::vector<std::string>& bodies,
                                std::size_t urls, const std::string& logsDir, Clock& clock) {
    IndexNowBatchRow row;
    row.site = site.Name();
    row.endpoint = site.Fields[field::ActionUrl];
    row.urls = urls;
    for (const std::string& body : bodies) {
        auto r = std::make_unique<TransactionRecord>();
        ResetHttpPart(*r);
        r->HTTP_METHOD = "POST";
        r->HTTP_URL = row.endpoint;
        r->HTTP_POSTDATA = body;
        r->HTTP_HEADERS = "Content-Type: application/json; charset=utf-8\r\n";
        r->HTTP_TIMEOUT_SEC = kIndexNowBatchTimeoutSec;
        // The answer page is only read when there is a logs folder to record it in.
        r->HTTP_READPAGE = logsDir.empty() ? 0 : 1;
        RunHttpTransaction(*r, logsDir, clock);
        // A request that got no HTTP answer leaves status 0, and the meaning becomes the
        // transaction's own message.
        if (r->HTTP_RC != 1) {
            row.status = 0;
            row.success = false;
            row.meaning = r->HTTP_MESSAGE.str();
            return row;
        }
        row.status = static_cast<int>(r->HTTP_HTTP_RC);
        // Statuses the IndexNow rules recognise take their verdict from there. Any other status
        // counts as success below 400. For example, an unrecognised 302 reads "Answered" plus its
        // status line, while an unrecognised 503 reads "HTTP Status Exception".
        IndexNowVerdict verdict = JudgeIndexNowStatus(row.status);
        if (verdict.handled) {
            row.success = verdict.success;
            row.meaning = verdict.meaning;
        } else {
            row.success = row.status < 400;
            row.meaning = row.success ? "Answered " + r->HTTP_HTTP_STATUS.str() : "HTTP Status Exception";
        }
        if (!row.success) return row;
    }
    return row;
}

}  // namespace

std::vector<IndexNowBatchRow> PostIndexNowBatches(const std::vector<const SiteRecord*>& endpoints,
                                                  const std::string& siteUrl, const std::string& key,
                                                  const std::string& keyLocation,
                                                  const std::vector<std::string>& pages,
                                                  const std::string& logsDir, Clock& clock) {
    const std::string host = UrlHost(siteUrl);
    std::vector<std::string> bodies =
        IndexNowJsonBodies(host, key, keyLocation, pages, kIndexNowUrlsPerRequest, kIndexNowMaxBodyBytes);
    std::size_t urls = 0;
    // Only pages whose host equals the site's host are counted. For example, 3 pages with 1 on
    // another host gives urls = 2.
    for (const std::string& page : pages) urls += UrlHost(page) == host ? 1 : 0;
    std::vector<IndexNowBatchRow> rows;
    for (const SiteRecord* site : endpoints) {
        // With no body to send, each endpoint still gets a failed row with status 0 and 0 URLs,
        // and no request is made.
        if (bodies.empty()) {
            rows.push_back({site->Name(), site->Fields[field::ActionUrl], 0, 0, false,
                            "No page of the host " + host + " to send"});
            continue;
        }
        rows.push_back(PostToEndpoint(*site, bodies, urls, logsDir, clock));
    }
    return rows;
}

std::string WriteIndexNowLog(const ProgramState& state, const std::string& siteUrl,
                             const std::vector<IndexNowBatchRow>& rows, TimePoint when, Clock& clock) {
    // The file name is the site's log base name plus "-INDEXNOW", stamped with `when`.
    const std::string path = LogFileName(state.LogsDir, LogBaseName(siteUrl) + "-INDEXNOW", when);
    std::string page =
        "<HTML><HEAD>" + std::string(kHtmlCharsetMeta) + "<TITLE>IndexNow</TITLE></HEAD><BODY>\n";
    page += "<B>IndexNow: the pages of " + HtmlEscape(siteUrl) + "</B><BR>\n";
    page += "<TABLE BORDER=1>\n<TR><TH>Target<TH>Endpoint<TH>URLs<TH>Status<TH>Meaning\n";
    for (const IndexNowBatchRow& row : rows) {
        page += std::string(row.success ? "<TR><TD>SUCCESSFUL: "
                                        : "<TR><TD><FONT COLOR=#D00000>FAILED: </FONT>") +
                HtmlEscape(row.site) + "<TD>" + HtmlEscape(row.endpoint) + "<TD>" + std::to_string(row.urls) +
                "<TD>" + std::to_string(row.status) + "<TD>" + HtmlEscape(row.meaning) + "\n";
    }
    page += "</TABLE></BODY></HTML>\n";
    // An AppendToFile result other than 1 counts as not written and yields the empty string.
    return AppendToFile(path, page, clock) == 1 ? path : std::string();
}

}  // namespace qv
