/*
 * Creates an EC P-256 certificate authority and server certificates it signs, turns keys and
 * certificates into PEM text and back, checks a stored server certificate against its authority,
 * and writes PEM files. OpenSSL objects live only inside each call, in unique_ptrs that hold the
 * matching free function, so every early return releases them; callers only ever see PEM strings
 * in a PemPair. NewCertificate fills the fields both kinds of certificate share. The caller then
 * sets the issuer, adds extensions through AddExtension and signs, in that order, because any
 * change after signing would break the signature. StillGood parses the same PEM text the two
 * makers produce.
 */
#include "TlsCertificates.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

namespace practice {

namespace {

// The free function is a template argument, so each unique_ptr alias needs no stored deleter and
// every object is released with its own OpenSSL free call.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Returns null if key generation fails, and every caller checks for that.
Key NewKey() {
    return Key(EVP_EC_gen("P-256"));
}

std::string ToPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    // Writes the key unencrypted, with no cipher and no passphrase; an empty result means failure,
    // and the makers test for it.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    // data points into the BIO's own buffer, so it is copied into the string before the BIO is
    // freed on return.
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string ToPem(X509* cert) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) return {};
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

Key KeyFromPem(const std::string& pem) {
    // A read-only memory BIO over the string's bytes, with no passphrase callback; text that does
    // not parse yields a null Key.
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

Cert CertFromPem(const std::string& pem) {
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return Cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer is passed so that "keyid:always" can copy the issuer's subject key identifier,
    // and the subject so that "hash" can hash its public key. NewCertificate sets that public key
    // before any extension is added.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) return false;
    bool ok = X509_add_ext(cert, extension, -1) == 1;
    // X509_add_ext stores its own copy, so the local extension is freed whether or not adding it
    // worked.
    X509_EXTENSION_free(extension);
    return ok;
}

// notBefore and notAfter are offsets in seconds from now. For example, -86400 starts the validity
// one day ago. The issuer name is left unset for the caller.
Cert NewCertificate(EVP_PKEY* key, const std::string& commonName, int64_t notBefore, int64_t notAfter) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return nullptr;
    // Clearing the top bit of the first byte keeps the 128-bit serial a positive DER integer.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    bool ok = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // Version value 2 means an X.509 v3 certificate, which the extensions need.
    ok = ok && X509_set_version(cert.get(), 2) == 1;
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert.get()), static_cast<long>(notBefore));
    ok = ok && X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(notAfter));
    ok = ok && X509_set_pubkey(cert.get(), key) == 1;
    X509_NAME* name = X509_get_subject_name(cert.get());
    ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>("Quorvantix practice"), -1,
                                          -1, 0) == 1;
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                                          0) == 1;
    // Any failed step along the ok chain discards the half-built certificate.
    return ok ? std::move(cert) : nullptr;
}

}  // namespace

bool MakeAuthority(const std::string& name, PemPair& out) {
    Key key = NewKey();
    if (!key) return false;
    // The validity starts a day back so that small clock differences do not make the certificate
    // "not yet valid", and it runs ten years ahead.
    Cert cert = NewCertificate(key.get(), name, -24 * 3600, 10LL * 365 * 24 * 3600);
    if (!cert) return false;
    // Self-signed: the issuer is the certificate's own subject, and it is signed below with its
    // own key.
    bool ok = X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) == 1;
    ok = ok && AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    ok = ok && AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // This subject key identifier is what "keyid:always" copies into each server certificate this
    // authority signs.
    ok = ok && AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    ok = ok && X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!ok) return false;
    out.certificate = ToPem(cert.get());
    out.key = ToPem(key.get());
    return !out.certificate.empty() && !out.key.empty();
}

bool MakeServerCertificate(const PemPair& authority, const ServerCertificateSpec& spec, PemPair& out) {
    Key caKey = KeyFromPem(authority.key);
    Cert caCert = CertFromPem(authority.certificate);
    Key key = NewKey();
    if (!caKey || !caCert || !key) return false;
    // The common name is the first DNS name, else the first IP, else "server"; with the default
    // spec it is "localhost".
    std::string commonName = !spec.dnsNames.empty()      ? spec.dnsNames[0]
                             : !spec.ipAddresses.empty() ? spec.ipAddresses[0]
                                                         : "server";
    Cert cert = NewCertificate(key.get(), commonName, spec.notBefore, spec.notAfter);
    if (!cert) return false;
    std::string names;
    for (const std::string& dns : spec.dnsNames) names += (names.empty() ? "DNS:" : ",DNS:") + dns;
    for (const std::string& ip : spec.ipAddresses) names += (names.empty() ? "IP:" : ",IP:") + ip;
    bool ok = X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get())) == 1;
    ok = ok && AddExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE");
    ok = ok && AddExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature");
    ok = ok && AddExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    ok = ok && AddExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always");
    if (!names.empty()) ok = ok && AddExtension(cert.get(), caCert.get(), NID_subject_alt_name, names);
    // Signed with the authority's key, not the new server key, which only goes into out.key.
    ok = ok && X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0;
    if (!ok) return false;
    out.certificate = ToPem(cert.get());
    out.key = ToPem(key.get());
    return !out.certificate.empty() && !out.key.empty();
}

bool StillGood(const PemPair& authority, const std::string& serverCertificate, int64_t marginSeconds) {
    Key caKey = KeyFromPem(authority.key);
    Cert caCert = CertFromPem(authority.certificate);
    Cert cert = CertFromPem(serverCertificate);
    // Any unreadable PEM counts as not good, so the caller makes new files.
    if (!caKey || !caCert || !cert) return false;
    EVP_PKEY* caPublic = X509_get0_pubkey(caCert.get());
    if (!caPublic || X509_verify(cert.get(), caPublic) != 1) return false;
    // Rejects an authority whose stored key does not match its own certificate, because a pair
    // like that could not sign new certificates that verify.
    if (EVP_PKEY_eq(caPublic, caKey.get()) != 1) return false;
    // Both expiries must lie past now plus the margin. For example, with a margin of 86400, a
    // server certificate that ends in 12 hours fails.
    std::time_t later = std::time(nullptr) + marginSeconds;
    return X509_cmp_time(X509_get0_notAfter(cert.get()), &later) > 0 &&
           X509_cmp_time(X509_get0_notAfter(caCert.get()), &later) > 0 &&
           X509_cmp_current_time(X509_get0_notBefore(cert.get())) < 0;
}

bool WritePem(const std::string& path, const std::string& text, bool secret) {
    // Writing to path + ".new" and renaming it over path means a reader sees either the whole old
    // file or the whole new one.
    std::string temporary = path + ".new";
    // The 0600 or 0644 mode applies only when the file is created, and the process umask still
    // narrows it.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
    if (fd < 0) return false;
    std::size_t written = 0;
    // write may take only part of the text, so the loop continues from the offset reached; a zero
    // or negative return stops it, and the length check below then fails.
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    bool closed = ::close(fd) == 0;
    bool ok = written == text.size() && closed;
    // The partial temporary file is removed, so path keeps its previous contents.
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool ReadPem(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // Reads the whole file; an empty file gives empty text and still returns true.
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace practice
