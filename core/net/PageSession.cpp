#include "net/PageSession.h"

#include <algorithm>

#include "net/HttpTransaction.h"

namespace qv {

CPageSession::CPageSession() = default;

CPageSession::~CPageSession() {
    for (CURL* handle : open_) curl_easy_cleanup(handle);
}

CURL* CPageSession::OpenHandle() {
    CURL* handle = curl_easy_init();
    if (!handle) return nullptr;
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kAgentName);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Worker threads must never get a signal from the library.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Do not wait for a name lookup still under way when the handle closes:
    // the lookup thread finishes on its own, the caller does not.
    curl_easy_setopt(handle, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    trust_.Apply(handle);
    curl_easy_setopt(handle, CURLOPT_PRIVATE, this);
    open_.push_back(handle);
    return handle;
}

void CPageSession::CloseHandle(CURL* handle) {
    if (!handle) return;
    auto it = std::find(open_.begin(), open_.end(), handle);
    if (it == open_.end()) return;
    open_.erase(it);
    curl_easy_cleanup(handle);
}

uint32_t LibraryErrorNumber(CURLcode code) {
    switch (code) {
        case CURLE_OK: return 0;
        case CURLE_OPERATION_TIMEDOUT: return 12002;
        case CURLE_ABORTED_BY_CALLBACK: return 12017;
        case CURLE_OUT_OF_MEMORY: return 12004;
        case CURLE_URL_MALFORMAT: return 12005;
        case CURLE_UNSUPPORTED_PROTOCOL: return 12006;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return 12007;
        case CURLE_COULDNT_CONNECT: return 12029;
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE: return 12030;
        case CURLE_SEND_ERROR: return 12031;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING: return 12152;
        default:
            // Everything else keeps the library's own code, above the
            // numbers given their own meaning.
            return 12200u + static_cast<uint32_t>(code);
    }
}

}  // namespace qv
