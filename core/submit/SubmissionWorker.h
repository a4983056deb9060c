#pragma once
// The worker thread of one slot: it sends the site's request (an HTTP form
// or a mail), judges the outcome and leaves everything in its record.
#include <cstddef>

namespace qv {

struct TransactionRecord;

constexpr std::size_t kWorkerStackBytes = 100000;
// The form page is fetched with this time-out before the submission.
constexpr int kFormPageTimeoutSec = 5;
inline constexpr const char* kSubmissionSubject = "Site Submission Request";

// The thread body; `record` is the slot's TransactionRecord.
void SubmissionWorker(void* record);

// Marks the worker as running and starts it on its own thread; false (with
// the slot failed and finished) when no thread could be started.
bool StartSubmissionWorker(TransactionRecord& record);

}  // namespace qv
