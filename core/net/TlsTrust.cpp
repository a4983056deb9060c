#include "net/TlsTrust.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/Paths.h"

namespace qv {

// TLS sessions are shared by the transactions of the process, so that a
// second connection to a server resumes the first one's session instead of
// a full handshake. A new set begins whenever the trusted authorities
// change: a session must never outlive the trust it was verified with.
class SessionShare {
public:
    SessionShare() {
        share_ = curl_share_init();
        if (!share_) return;
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, Lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, Unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    ~SessionShare() {
        if (share_) curl_share_cleanup(share_);
    }
    CURLSH* Get() const { return share_; }

private:
    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<SessionShare*>(user)->mutexes_[Index(data)].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<SessionShare*>(user)->mutexes_[Index(data)].unlock();
    }
    static std::size_t Index(curl_lock_data data) {
        auto i = static_cast<std::size_t>(data);
        return i < kLocks ? i : 0;
    }
    static constexpr std::size_t kLocks = CURL_LOCK_DATA_LAST;
    CURLSH* share_ = nullptr;
    std::mutex mutexes_[kLocks];
};

namespace {

// The store is built once per extra file and shared: loading the system's
// authorities for every connection would cost more than the handshake.
struct TrustCache {
    std::mutex mutex;
    std::string extraPath;
    bool built = false;
    X509_STORE* store = nullptr;
    std::string error;
    std::shared_ptr<SessionShare> sessions;

    ~TrustCache() {
        if (store) X509_STORE_free(store);
    }
};

TrustCache& Cache() {
    static TrustCache cache;
    return cache;
}

std::string OpenSslErrorText() {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "no certificate found";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

// The system's authorities where the library looks for them by default.
void AddSystemAuthorities(X509_STORE* store) {
    CURL* probe = curl_easy_init();
    char* file = nullptr;
    char* dir = nullptr;
    if (probe) {
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &file);
        curl_easy_getinfo(probe, CURLINFO_CAPATH, &dir);
    }
    bool loaded = false;
    if (file && *file) loaded = X509_STORE_load_file(store, file) == 1;
    if (dir && *dir) loaded = X509_STORE_load_path(store, dir) == 1 || loaded;
    if (!loaded) X509_STORE_set_default_paths(store);
    ERR_clear_error();
    if (probe) curl_easy_cleanup(probe);
}

void Build(TrustCache& cache) {
    cache.built = true;
    cache.error.clear();
    cache.sessions = std::make_shared<SessionShare>();
    cache.store = X509_STORE_new();
    if (!cache.store) {
        cache.error = "out of memory";
        return;
    }
    AddSystemAuthorities(cache.store);
    if (cache.extraPath.empty()) return;
    if (!FileExists(cache.extraPath)) {
        cache.error = "the extra trusted certificates file " + cache.extraPath + " does not exist";
    } else if (X509_STORE_load_file(cache.store, cache.extraPath.c_str()) != 1) {
        cache.error = "the extra trusted certificates file " + cache.extraPath +
                      " could not be read: " + OpenSslErrorText();
    }
}

CURLcode OnSslContext(CURL*, void* context, void* user) {
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), static_cast<X509_STORE*>(user));
    return CURLE_OK;
}

}  // namespace

std::string FindExtraTrustedCertificates(const std::string& configDir) {
    if (const char* variable = std::getenv(kExtraCaVariable); variable && *variable) return variable;
    if (configDir.empty()) return {};
    std::string beside = JoinPath(configDir, kExtraCaFileName);
    return FileExists(beside) ? beside : std::string();
}

void SetExtraTrustedCertificates(const std::string& pemPath) {
    TrustCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.built && cache.extraPath == pemPath) return;
    cache.extraPath = pemPath;
    cache.built = false;
    if (cache.store) X509_STORE_free(cache.store);  // handles still using it hold their own reference
    cache.store = nullptr;
}

std::string ExtraTrustedCertificates() {
    TrustCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.extraPath;
}

TrustAnchors::TrustAnchors() {
    TrustCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (!cache.built) Build(cache);
    error_ = cache.error;
    sessions_ = cache.sessions;
    if (error_.empty() && cache.store && X509_STORE_up_ref(cache.store) == 1) store_ = cache.store;
    if (error_.empty() && !store_) error_ = "the trusted certificates could not be loaded";
}

TrustAnchors::~TrustAnchors() {
    if (store_) X509_STORE_free(static_cast<X509_STORE*>(store_));
}

void TrustAnchors::Apply(CURL* handle) const {
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!store_) return;
    // The shared store replaces the library's own loading of the system
    // file, which would otherwise be read again for every connection.
    curl_easy_setopt(handle, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, store_);
    if (sessions_ && sessions_->Get()) curl_easy_setopt(handle, CURLOPT_SHARE, sessions_->Get());
}

}  // namespace qv
