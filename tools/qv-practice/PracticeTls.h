#pragma once
// The https side's certificates: kept in a folder, made there when missing
// or about to expire, and loaded into the server's TLS context.
#include <openssl/ssl.h>

#include <string>

namespace practice {

struct TlsFiles {
    std::string caCertificate;  // the authority users and tests trust
    std::string serverCertificate;
    std::string serverKey;
};

// The TLS context for the https side, or nullptr with `error` set.
SSL_CTX* SetUpTls(const std::string& directory, TlsFiles& files, std::string& error);

}  // namespace practice
