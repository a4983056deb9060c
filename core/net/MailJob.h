#pragma once
// A one-shot mail: one message to one recipient through one server in a
// single blocking exchange (used to mail an error log to support).
#include <cstdint>

#include "net/ClientSocket.h"
#include "state/BoundedText.h"

namespace qv {

struct MailJob {
    BoundedText<256> Subject;
    const char* Body = nullptr;  // owned by the caller for the call; nullptr reads as empty
    BoundedText<1024> To;
    BoundedText<1024> From;
    BoundedText<256> Server;  // "HOST:PORT", or a plain host on port 25
    BoundedText<256> Result;  // empty after success
    int32_t Sent = 1;
};

// Empties Subject, To, From, Server and Result and sets Sent to 1 (Body is
// left alone).
void ResetMailJob(MailJob& job);

// Runs the exchange; the outcome is in Result and Sent.
void SendMailOnce(MailJob& job, SocketTimeouts timeouts = {});

}  // namespace qv
