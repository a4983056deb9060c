/*
 * Fetches one URL with a libcurl easy handle that is reset and configured anew on each call while
 * its connections are kept. A Transfer on Fetch's stack links the body and header callbacks to the
 * result. On the first body chunk OnBody reads the content type and decides whether to keep
 * reading. OnHeader keeps the last response's Last-Modified. After the transfer, the status,
 * effective URL and content type are gathered, and a transfer the callbacks ended counts as
 * answered.
 */
#include "deep/PageFetch.h"

#include <curl/curl.h>
#include <strings.h>

#include <cctype>

#include "net/TlsTrust.h"

namespace qv {

namespace {

// Shared by OnBody and OnHeader through libcurl's user pointer for one perform. `skipBody` is
// decided once, when `checkedType` is first set.
struct Transfer {
    FetchResult* result;
    CURL* handle;
    const FetchOptions* options;
    bool checkedType = false;
    bool skipBody = false;
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Drops parameters and blanks and lowers the case, for example " Text/HTML; charset=UTF-8" becomes
// "text/html". A null type gives an empty string.
std::string MediaType(const char* contentType) {
    if (!contentType) return {};
    std::string text = contentType;
    text = text.substr(0, text.find(';'));
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t begin = 0;
    while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    return Lower(text.substr(begin));
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (!t->checkedType) {
        t->checkedType = true;
        char* type = nullptr;
        curl_easy_getinfo(t->handle, CURLINFO_CONTENT_TYPE, &type);
        t->result->contentType = MediaType(type);
        t->skipBody = t->options->htmlOnly && !t->result->IsHtml();
    }
    // Returning less than given ends the transfer: an image or a file is not
    // downloaded, a page is read up to the bound.
    if (t->skipBody) return 0;
    std::string& body = t->result->body;
    // With the 2 MiB bound (2,097,152 bytes), a 2,000,000-byte body plus a 100,000-byte chunk
    // keeps only 97,152 bytes. It then marks the body cut and ends the transfer.
    if (body.size() + bytes > t->options->maxBytes) {
        body.append(data, t->options->maxBytes - body.size());
        t->result->cut = true;
        return 0;
    }
    body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    std::string line(data, bytes);
    // A redirect starts a new head: only the last answer's header counts.
    if (line.starts_with("HTTP/")) t->result->lastModified.clear();
    // The name is matched without regard to case. The length test requires at least one character
    // after the colon, and the value is trimmed of blanks and the line end.
    if (line.size() > 14 && strncasecmp(line.c_str(), "last-modified:", 14) == 0) {
        std::string value = line.substr(14);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
        std::size_t begin = 0;
        while (begin < value.size() && std::isspace(static_cast<unsigned char>(value[begin]))) ++begin;
        t->result->lastModified = value.substr(begin);
    }
    return bytes;
}

}  // namespace

bool FetchResult::IsHtml() const {
    return contentType == "text/html" || contentType == "application/xhtml+xml";
}

// curl_easy_init may return null; Fetch then reports an error instead of using the handle.
PageFetcher::PageFetcher(FetchOptions options)
    : options_(std::move(options)), handle_(curl_easy_init()), anchors_(std::make_unique<TrustAnchors>()) {}

PageFetcher::~PageFetcher() {
    if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

FetchResult PageFetcher::Fetch(const std::string& url) {
    FetchResult result;
    CURL* handle = static_cast<CURL*>(handle_);
    if (!handle) {
        result.error = "the HTTP library could not be started";
        return result;
    }
    // Counts every request sent, whether it succeeds or not; a null handle sends none.
    ++requests_;
    Transfer transfer{&result, handle, &options_};
    // Reset clears the options of the previous fetch while keeping open connections, so nothing
    // set for one URL carries over.
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // The program's trusted authorities (the system's and the user's extra
    // file), unless this fetch names a file of its own.
    if (options_.extraCaFile.empty()) {
        anchors_->Apply(handle);
    } else {
        // The extra file is trusted besides the system's certificate folder
        // (CAPATH keeps its default), not instead of it.
        curl_easy_setopt(handle, CURLOPT_CAINFO, options_.extraCaFile.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Quorvantix");
    // An empty string offers every encoding libcurl supports and decodes the answer, so maxBytes
    // bounds the decoded body.
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
    if (effective) result.finalUrl = effective;
    // With no body chunk, OnBody never ran, so the content type is read here.
    if (!transfer.checkedType) {
        char* type = nullptr;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type);
        result.contentType = MediaType(type);
    }
    result.status = status;
    // A transfer we ended ourselves (not HTML, or past the bound) did answer.
    bool stoppedByUs = code == CURLE_WRITE_ERROR && (transfer.skipBody || result.cut);
    // A status of 0 means no HTTP answer arrived, for example after a failed connection, so such a
    // fetch is never ok.
    result.ok = (code == CURLE_OK || stoppedByUs) && status > 0;
    if (!result.ok) result.error = code == CURLE_OK ? "no HTTP answer" : curl_easy_strerror(code);
    return result;
}

}  // namespace qv
