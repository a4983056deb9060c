#pragma once
// The 30 slot records of a submission run: the request copied in from the
// site record, what the transaction and the worker learn while sending it,
// and the control block through which the driver and the worker talk.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/WakeSignal.h"
#include "state/BoundedText.h"

namespace qv {

constexpr int kSlotCount = 30;
constexpr std::size_t kPageWidth = 50000;

struct ThreadControl {
    int32_t Reserved = 0;
    std::atomic<int32_t> Finished{0};
    std::atomic<int32_t> KILLVAR{0};
    std::atomic<int32_t> PAUSE{0};
    GuardedText Status;
    std::string ResultRow;
    std::string SubmitLogFile;
    std::string ErrorLogFile = "NULL";  // "NULL" marks a free slot
    std::atomic<int32_t> Success{1};
    int32_t Slot = 0;
    int32_t RunSeconds = 0;
    ThreadHandle Thread;
    TimePoint StartTime{};
    std::atomic<int32_t> Result{0};
    // 1 from the worker's start until its very last step. A slot whose worker
    // still runs (one a run gave up on) is never reset or refilled, so the
    // late worker cannot write into a record that another site uses.
    std::atomic<int32_t> WorkerRunning{0};
};

// What a worker reads besides its record: a copy of the settings made when
// the slot is filled, so the worker never touches program-wide state.
struct WorkerSettings {
    std::string EMail;
    std::string SmtpServer;
    std::string SupportMailAddress;
    std::string LogsDir;
    int32_t SiteLog = 0;
    int32_t HtmlLog = 0;
    Clock* clock = nullptr;
    WakeSignal* wake = nullptr;  // told when the worker has finished
};

struct TransactionRecord {
    // HTTP part
    BoundedText<256> SITE_NAME;
    BoundedText<256> HTTP_URL;
    BoundedText<256> HTTP_HOST;
    BoundedText<1024> HTTP_POSTDATA;
    BoundedText<256> HTTP_METHOD;
    BoundedText<1024> HTTP_HEADERS;
    BoundedText<1024> HTTP_ERROR;
    BoundedText<256> HTTP_FORMURL;
    uint32_t HTTP_HTTP_RC = 1;
    BoundedText<kPageWidth> HTTP_PAGE;
    BoundedText<256> HTTP_MESSAGE;
    BoundedText<256> HTTP_HTTP_STATUS;
    // A note a success carries into its log row (an IndexNow key still to be
    // validated); empty for most sites.
    BoundedText<256> RESULT_NOTE;
    int32_t HTTP_TIMEOUT_SEC = 0;
    int32_t HTTP_TIMEOUT_MSEC = 0;
    int32_t HTTP_RC = 1;
    int32_t HTTP_READPAGE = 0;
    std::atomic<int32_t> ThreadDone{0};

    // Mail part
    BoundedText<256> SMTP_SUBJECT;
    BoundedText<1024> SMTP_BODY;
    BoundedText<1024> SMTP_TO;
    BoundedText<256> SMTP_SERVER;
    BoundedText<256> SMTP_ERROR;
    int32_t SMTP_RC = 1;

    ThreadControl Control;
    WorkerSettings Settings;

    // Survives both resets: set once a worker of this slot had to be stopped.
    std::string ErrorNote;
};

void ResetHttpPart(TransactionRecord& record);
void ResetMailPart(TransactionRecord& record);

// The program's 30 records, allocated once for the life of the program.
class Transactions {
public:
    Transactions();
    TransactionRecord& operator[](int slot) { return (*records_)[static_cast<std::size_t>(slot)]; }
    const TransactionRecord& operator[](int slot) const {
        return (*records_)[static_cast<std::size_t>(slot)];
    }
    static constexpr int size() { return kSlotCount; }

private:
    std::unique_ptr<std::array<TransactionRecord, kSlotCount>> records_;
};

}  // namespace qv
