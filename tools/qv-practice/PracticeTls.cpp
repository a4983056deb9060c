/*
 * Prepares the https side. SetUpTls creates the folder and lets EnsureFiles reuse or remake the
 * authority and server certificates. It then loads the server certificate and key into a new
 * OpenSSL server context. The paths stored in TlsFiles are made absolute only after the files
 * exist, since realpath needs an existing target. The caller owns the returned context.
 */
#include "PracticeTls.h"

#include <openssl/err.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "TlsCertificates.h"

namespace practice {

namespace {

constexpr const char* kCaFile = "practice-ca.pem";
constexpr const char* kCaKeyFile = "practice-ca-key.pem";
constexpr const char* kServerFile = "practice-server.pem";
constexpr const char* kServerKeyFile = "practice-server-key.pem";
// Certificates that expire within a week are made anew.
constexpr int64_t kRenewMarginSeconds = 7 * 24 * 3600;

std::string Absolute(const std::string& path) {
    char resolved[PATH_MAX];
    // Falls back to the path as given when realpath fails.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string OpenSslError() {
    // Takes the oldest queued OpenSSL error and clears the rest of the queue, so a later call does
    // not report a stale one.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    char text[256] = "unknown TLS error";
    if (code) ERR_error_string_n(code, text, sizeof text);
    return text;
}

// Keeps the files that are still good; otherwise makes a new authority and
// server certificate, so that a user trusts the authority once.
bool EnsureFiles(const std::string& dir, std::string& error) {
    PemPair authority, server;
    std::string key;
    // All four files must read, the server key must not be empty, and StillGood must accept them;
    // otherwise both the authority and the server certificate are made anew.
    if (ReadPem(dir + "/" + kCaFile, authority.certificate) &&
        ReadPem(dir + "/" + kCaKeyFile, authority.key) &&
        ReadPem(dir + "/" + kServerFile, server.certificate) && ReadPem(dir + "/" + kServerKeyFile, key) &&
        !key.empty() && StillGood(authority, server.certificate, kRenewMarginSeconds))
        return true;
    if (!MakeAuthority("Quorvantix Practice CA", authority) ||
        !MakeServerCertificate(authority, ServerCertificateSpec{}, server)) {
        error = "cannot make the certificates: " + OpenSslError();
        return false;
    }
    if (!WritePem(dir + "/" + kCaKeyFile, authority.key, true) ||
        !WritePem(dir + "/" + kServerKeyFile, server.key, true) ||
        !WritePem(dir + "/" + kServerFile, server.certificate, false) ||
        !WritePem(dir + "/" + kCaFile, authority.certificate, false)) {
        error = std::string("cannot write the certificates: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

SSL_CTX* SetUpTls(const std::string& directory, TlsFiles& files, std::string& error) {
    // An existing folder is accepted as it is; a new one is open only to its owner.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (!EnsureFiles(directory, error)) return nullptr;
    std::string dir = Absolute(directory);
    files.caCertificate = dir + "/" + kCaFile;
    files.serverCertificate = dir + "/" + kServerFile;
    files.serverKey = dir + "/" + kServerKeyFile;

    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) {
        error = OpenSslError();
        return nullptr;
    }
    // Refuses TLS versions below 1.2.
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // The key must match the loaded certificate; on any failure the context is freed before
    // returning.
    if (SSL_CTX_use_certificate_chain_file(context, files.serverCertificate.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, files.serverKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        error = OpenSslError();
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace practice
