#pragma once
// Certificates for loopback TLS servers: a certificate authority of its own
// and server certificates it signs, as PEM text. The practice server makes
// its own at start; tests make good and deliberately bad ones.
#include <cstdint>
#include <string>
#include <vector>

namespace practice {

struct PemPair {
    std::string certificate;
    std::string key;
};

// A self-signed authority named `name`, valid from a day ago for ten years.
bool MakeAuthority(const std::string& name, PemPair& out);

struct ServerCertificateSpec {
    std::vector<std::string> dnsNames = {"localhost"};
    std::vector<std::string> ipAddresses = {"127.0.0.1"};
    // Validity, in seconds from now (negative: in the past).
    int64_t notBefore = -24 * 3600;
    int64_t notAfter = 2LL * 365 * 24 * 3600;
};

// A server certificate signed by `authority`, with the names and validity
// that `spec` gives.
bool MakeServerCertificate(const PemPair& authority, const ServerCertificateSpec& spec, PemPair& out);

// Whether `server` was signed by `authority` and is valid for at least
// `marginSeconds` more.
bool StillGood(const PemPair& authority, const std::string& serverCertificate, int64_t marginSeconds);

// Writes `text` to `path`, readable by the owner only when `secret`.
bool WritePem(const std::string& path, const std::string& text, bool secret);
bool ReadPem(const std::string& path, std::string& text);

}  // namespace practice
