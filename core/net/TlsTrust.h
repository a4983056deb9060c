#pragma once
// Whom the page transaction trusts over https: the system's certificate
// authorities, plus those of one PEM file the user names (a practice or
// intranet authority). Verification of the certificate and of the host name
// is always on.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace qv {

// The PEM file kept beside the configuration, and the variable that
// overrides it (a PEM file's path).
inline constexpr const char* kExtraCaFileName = "extra-ca.pem";
inline constexpr const char* kExtraCaVariable = "QUORVANTIX_EXTRA_CA";

// The extra authorities' file: the variable when it is set and not empty,
// else extra-ca.pem in `configDir` when that exists, else "".
std::string FindExtraTrustedCertificates(const std::string& configDir);

// Process-wide: the PEM file whose authorities are added to the system's
// ("" for none). Transactions started afterwards use it.
void SetExtraTrustedCertificates(const std::string& pemPath);
std::string ExtraTrustedCertificates();

class SessionShare;

// The authorities a handle trusts, shared between handles and threads. One
// reference per TrustAnchors object; empty Error() when usable.
class TrustAnchors {
public:
    TrustAnchors();
    ~TrustAnchors();
    TrustAnchors(const TrustAnchors&) = delete;
    TrustAnchors& operator=(const TrustAnchors&) = delete;

    // Why the authorities cannot be used (the extra file unreadable or
    // holding no certificate); "" when they can.
    const std::string& Error() const { return error_; }
    // Verification on, HTTP/1.1 only, and these authorities for the handle.
    void Apply(CURL* handle) const;

private:
    void* store_ = nullptr;  // an X509_STORE with one reference of ours
    std::string error_;
    std::shared_ptr<SessionShare> sessions_;  // TLS sessions resumed under this trust
};

}  // namespace qv
