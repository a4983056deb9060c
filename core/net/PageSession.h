#pragma once
// The HTTP session of one page transaction: it hands out library handles
// configured with the session's agent name and the system's proxy settings,
// and releases whatever is still open when it goes away.
#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/TlsTrust.h"

namespace qv {

class CPageSession {
public:
    // Agent name kAgentName, context value 1, the system's proxy settings
    // (the usual proxy environment variables), no flags.
    CPageSession();
    virtual ~CPageSession();
    CPageSession(const CPageSession&) = delete;
    CPageSession& operator=(const CPageSession&) = delete;

    // A new request handle: agent name set, automatic redirects off, http
    // and https only, HTTP/1.1, the certificate and host name verified
    // against the trusted authorities, no signals, name resolution never
    // waited for past the handle's time-outs.
    // nullptr when the library cannot make one. Owned by the session until
    // CloseHandle.
    CURL* OpenHandle();
    // Closes and releases a handle this session opened (nullptr is ignored).
    void CloseHandle(CURL* handle);

    uint32_t Context() const { return context_; }
    // Why https cannot be used in this session; "" when it can.
    const std::string& TlsError() const { return trust_.Error(); }

    // Progress reports of the library; the session never switches them on.
    virtual void OnStatusCallback(uint32_t /*context*/, uint32_t /*status*/, const void* /*info*/,
                                  uint32_t /*length*/) {}

private:
    uint32_t context_ = 1;
    std::vector<CURL*> open_;
    TrustAnchors trust_;
};

// The number a library failure is reported with: 12,000 and above, so that
// it can never be taken for an HTTP status. The common failures keep the
// numbers callers know (12002 time-out, 12017 stopped, 12007 name not resolved, 12029
// cannot connect, 12030/12031 connection broken, 12152 invalid answer);
// any other library code c becomes 12200 + c.
uint32_t LibraryErrorNumber(CURLcode code);

// TLS failures, by what went wrong with the server's certificate or channel.
constexpr uint32_t kErrorCertificateDate = 12037;       // expired or not yet valid
constexpr uint32_t kErrorCertificateName = 12038;       // does not name the host
constexpr uint32_t kErrorCertificateAuthority = 12045;  // issued by an untrusted authority
constexpr uint32_t kErrorSecureChannel = 12157;         // handshake or protocol failure
// The transaction ended at the caller's stop request.
constexpr uint32_t kErrorStopped = 12017;

}  // namespace qv
