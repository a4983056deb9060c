/*
 * Resets a slot record's HTTP part or mail part to its starting values and builds the fixed set of
 * 30 records on the heap, telling each control block its own slot index. Control, Settings and
 * ErrorNote are untouched by both resets.
 */
#include "state/TransactionRecord.h"

namespace qv {

void ResetHttpPart(TransactionRecord& r) {
    r.SITE_NAME.Clear();
    r.HTTP_URL.Clear();
    r.HTTP_HOST.Clear();
    r.HTTP_POSTDATA.Clear();
    r.HTTP_METHOD.Clear();
    r.HTTP_HEADERS.Clear();
    r.HTTP_ERROR.Clear();
    r.HTTP_FORMURL.Clear();
    // HTTP_HTTP_RC and HTTP_RC go back to their declared start value of 1, not to zero.
    r.HTTP_HTTP_RC = 1;
    r.HTTP_PAGE.Clear();
    r.HTTP_MESSAGE.Clear();
    r.HTTP_HTTP_STATUS.Clear();
    r.RESULT_NOTE.Clear();
    r.HTTP_TIMEOUT_SEC = 0;
    r.HTTP_TIMEOUT_MSEC = 0;
    r.HTTP_RC = 1;
    r.HTTP_READPAGE = 0;
    r.ThreadDone = 0;
}

void ResetMailPart(TransactionRecord& r) {
    r.SMTP_SUBJECT.Clear();
    r.SMTP_BODY.Clear();
    r.SMTP_TO.Clear();
    r.SMTP_SERVER.Clear();
    r.SMTP_ERROR.Clear();
    r.SMTP_RC = 1;
}

Transactions::Transactions() : records_(std::make_unique<std::array<TransactionRecord, kSlotCount>>()) {
    for (int i = 0; i < kSlotCount; ++i) (*records_)[static_cast<std::size_t>(i)].Control.Slot = i;
}

}  // namespace qv
