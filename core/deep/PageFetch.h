#pragma once
// Reads one page of the user's site the way a browser opens it: redirects
// followed, https with the peer and host verified, the answer's status,
// content type and Last-Modified kept, the body read up to a bound.
#include <cstddef>
#include <memory>
#include <string>

namespace qv {

class TrustAnchors;

inline constexpr std::size_t kMaxPageBytes = 2 * 1024 * 1024;

struct FetchOptions {
    long connectTimeoutMs = 20000;
    long timeoutMs = 60000;  // the whole transfer
    std::size_t maxBytes = kMaxPageBytes;
    // Only HTML answers are read past their head; for others the body is not
    // needed and not downloaded.
    bool htmlOnly = true;
    // A PEM file of certificates trusted besides the system's, or empty.
    std::string extraCaFile;
};

struct FetchResult {
    bool ok = false;    // an answer came (whatever its status)
    std::string error;  // the library's reason when !ok
    long status = 0;
    std::string contentType;  // in small letters, without parameters
    std::string lastModified;
    std::string finalUrl;  // after redirects
    std::string body;
    bool cut = false;  // the body was longer than maxBytes
    bool IsHtml() const;
};

// One connection that is kept for the next page of the same site.
class PageFetcher {
public:
    explicit PageFetcher(FetchOptions options = {});
    ~PageFetcher();
    PageFetcher(const PageFetcher&) = delete;
    PageFetcher& operator=(const PageFetcher&) = delete;

    FetchResult Fetch(const std::string& url);
    // How many requests this fetcher sent.
    int Requests() const { return requests_; }

private:
    FetchOptions options_;
    void* handle_;
    // Outlives every transfer of the handle, which points at its store.
    std::unique_ptr<TrustAnchors> anchors_;
    int requests_ = 0;
};

}  // namespace qv
