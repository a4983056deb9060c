// The HTTP side: the practice targets, the keyword search and a small web
// site. One request per connection.
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "PracticeSides.h"
#include "PracticeWebSite.h"

namespace practice {

namespace {

// The request line and headers, through the blank line, must fit in 64 KiB. A Content-Length body
// may be at most 1 MiB.
constexpr std::size_t kHeadLimit = 64 * 1024;
constexpr std::size_t kBodyLimit = 1024 * 1024;

// `name` is the page's file stem; it is served as name + ".html" under /site/.
struct Page {
    const char* name;
    const char* title;
    const char* text;
};

// The practice web site: every page links to every other one.
const Page kSitePages[] = {
    {"index", "Practice Site - Home", "Welcome to the practice site of Quorvantix."},
    {"about", "Practice Site - About Us", "Who we are and what we do."},
    {"products", "Practice Site - Products", "Our products, from small to large."},
    {"services", "Practice Site - Services", "The services we offer to our customers."},
    {"news", "Practice Site - News", "What happened lately."},
    {"contact", "Practice Site - Contact", "How to reach us."},
};

// Used on the search keyword so it shows as text in the page. Target names are not escaped, but
// ValidTarget admits only letters, digits, "-" and "_".
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// A target name: a short run of letters, digits, "-" and "_".
bool ValidTarget(const std::string& name) {
    // Between 1 and 64 characters. A "/" makes the name invalid, so "/submit/a/b" is not a target.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// A status missing from this switch is sent with the reason "Unknown".
const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 202: return "Accepted";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 422: return "Unprocessable Entity";
        case 429: return "Too Many Requests";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 501: return "Not Implemented";
        default: return "Unknown";
    }
}

// Title and body are inserted as given; escaping is the caller's job.
std::string Html(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head>\n<body>\n" + body + "\n</body></html>\n";
}

// Brace initialisers list status, extraHeaders, body and delayMs in that order, leaving trickle
// false and the HTML content type. Each line in extraHeaders must end in "\r\n".
struct Answer {
    int status = 200;
    std::string extraHeaders;
    std::string body;
    int64_t delayMs = 0;
    bool trickle = false;  // sent a byte at a time
    std::string contentType = "text/html; charset=utf-8";
};

Answer NotFound() {
    return {404, "", Html("Not Found", "<h1>Not Found</h1>"), 0};
}

Answer ThankYou(const std::string& target) {
    return {200, "", Html("Submitted", "<p>Thank you! Your site was submitted to " + target + ".</p>"), 0};
}

// Routes are tried in order, and the first prefix followed by a valid name wins. An invalid or
// empty name, as in "/submit/", falls through and ends at the web site or at 404. The request body
// is never looked at.
Answer Route(const std::string& method, const std::string& path, const std::string& query,
             const HttpSettings& settings) {
    bool get = method == "GET";
    bool post = method == "POST";
    auto methodNotAllowed = [](const char* allow) {
        return Answer{405, std::string("Allow: ") + allow + "\r\n",
                      Html("Method Not Allowed", "<h1>Method Not Allowed</h1>"), 0};
    };
    auto targetOf = [&](const std::string& prefix) -> std::string {
        if (path.compare(0, prefix.size(), prefix) != 0) return {};
        std::string name = path.substr(prefix.size());
        return ValidTarget(name) ? name : std::string();
    };

    if (std::string t = targetOf("/submit/"); !t.empty()) {
        if (!get && !post) return methodNotAllowed("GET, POST");
        return ThankYou(t);
    }
    if (std::string t = targetOf("/form/"); !t.empty()) {
        if (!get) return methodNotAllowed("GET");
        return {200, "",
                Html("Submit your site to " + t,
                     "<h1>Submit your site to " + t + "</h1>\n<form method=\"post\" action=\"/submit/" + t +
                         "\">\n<p>URL <input name=\"url\" size=\"40\"></p>\n<p>Title <input name=\"title\" "
                         "size=\"40\"></p>\n<p>E-mail <input name=\"email\" size=\"40\"></p>\n<p><input "
                         "type=\"submit\" value=\"Submit\"></p>\n</form>"),
                0};
    }
    auto movedTo = [](const std::string& location, const std::string& header) {
        return Answer{
            302, header + ": " + location + "\r\n",
            Html("Moved", "<p>This target moved to <a href=\"" + location + "\">" + location + "</a>.</p>"),
            0};
    };
    if (std::string t = targetOf("/moved/"); !t.empty()) {
        if (!get && !post) return methodNotAllowed("GET, POST");
        return movedTo(settings.scheme + "://127.0.0.1:" + std::to_string(settings.port) + "/submit/" + t,
                       "Location");
    }
    // The same move told as a browser would have to resolve it: a relative
    // location in a header name of small letters.
    if (std::string t = targetOf("/moved-relative/"); !t.empty()) {
        if (!get && !post) return methodNotAllowed("GET, POST");
        return movedTo("../submit/" + t, "location");
    }
    // A target that has moved from http to https, as most sites have.
    if (std::string t = targetOf("/to-https/"); !t.empty()) {
        if (!get && !post) return methodNotAllowed("GET, POST");
        // Without an https port configured, this route answers 404.
        if (settings.httpsPort == 0) return NotFound();
        return movedTo("https://127.0.0.1:" + std::to_string(settings.httpsPort) + "/submit/" + t,
                       "Location");
    }
    if (std::string t = targetOf("/missing/"); !t.empty()) {
        if (!get && !post) return methodNotAllowed("GET, POST");
        return NotFound();
    }
    if (std::string t = targetOf("/slow/"); !t.empty()) {
        if (!get && !post) return methodNotAllowed("GET, POST");
        Answer answer = ThankYou(t);
        // The delay only marks the answer; ServeHttp applies it after logging, and a stop can cut
        // it short.
        answer.delayMs = settings.slowMs;
        return answer;
    }
    if (std::string t = targetOf("/trickle/"); !t.empty()) {
        if (!get && !post) return methodNotAllowed("GET, POST");
        Answer answer = ThankYou(t);
        answer.trickle = true;
        return answer;
    }
    if (path == "/search") {
        if (!get) return methodNotAllowed("GET");
        // A missing q gives an empty keyword, which still gets a results page.
        std::string keyword = Escape(QueryParameter(query, "q"));
        return {
            200, "",
            Html(
                "Search results for " + keyword,
                "<h1>Search results for \"" + keyword + "\"</h1>\n<p>Your keyword \"" + keyword +
                    "\" was found on these practice pages:</p>\n<ol>\n<li><a href=\"/site/\">Practice Site - "
                    "Home</a></li>\n<li><a href=\"/site/products.html\">Practice Site - "
                    "Products</a></li>\n</ol>"),
            0};
    }
    if (path == "/site" || path.compare(0, 6, "/site/") == 0) {
        // "/site" and "/site/" both give index.html. "/sitemap" does not match, because only
        // "/site/" with its slash counts as a prefix.
        std::string page = path.size() <= 6 ? "index.html" : path.substr(6);
        for (const Page& p : kSitePages) {
            if (page != std::string(p.name) + ".html") continue;
            // The method is checked only after the page is found, so a POST to an unknown page
            // gets 404 rather than 405.
            if (!get) return methodNotAllowed("GET");
            std::string links = "<ul>\n";
            for (const Page& other : kSitePages)
                links +=
                    std::string("<li><a href=\"") + other.name + ".html\">" + other.title + "</a></li>\n";
            links += "</ul>";
            return {200, "",
                    Html(p.title, std::string("<h1>") + p.title + "</h1>\n<p>" + p.text + "</p>\n" + links),
                    0};
        }
        return NotFound();
    }
    // The remaining paths go to the web site; it is consulted only for paths that none of the
    // routes above matched.
    if (WebAnswer web; ServeWebSite(path, settings.port, web)) {
        if (!get) return methodNotAllowed("GET");
        Answer answer{web.status, web.location.empty() ? "" : "Location: " + web.location + "\r\n", web.body,
                      0};
        answer.contentType = web.contentType;
        return answer;
    }
    return NotFound();
}

// Content-Length is the body's size, and "Connection: close" fits the one-request-per-connection
// rule. extraHeaders go between Content-Type and Content-Length.
std::string Response(const Answer& answer) {
    return "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
           "\r\nServer: qv-practice\r\nContent-Type: " + answer.contentType + "\r\n" + answer.extraHeaders +
           "Content-Length: " + std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" +
           answer.body;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Reads the head, splits the request line and headers, reads any Content-Length body, chooses an
// answer, logs and prints it, then optionally waits before sending. A failed read of the head or
// body sends nothing.
void ServeHttp(Connection& connection, const HttpSettings& settings, Recorder& recorder, StopSignal& stop) {
    std::string head;
    if (!connection.ReadUntil("\r\n\r\n", kHeadLimit, head)) return;

    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    // The head ends in "\r\n\r\n", so lineEnd is always found. For "GET / HTTP/1.1\r\n\r\n"
    // lineEnd is 14 and the head has 18 bytes, so headerText is substr(16, 0), which is empty.
    std::string headerText = head.substr(lineEnd + 2, head.size() - lineEnd - 4);
    std::size_t space1 = requestLine.find(' ');
    // A request line with no space leaves the whole line as the method and the target empty, which
    // later gives 400.
    std::size_t space2 = requestLine.find(' ', space1 == std::string::npos ? 0 : space1 + 1);
    std::string method = requestLine.substr(0, space1);
    std::string target =
        space1 == std::string::npos
            ? ""
            : requestLine.substr(space1 + 1,
                                 space2 == std::string::npos ? std::string::npos : space2 - space1 - 1);

    // Header names are lowercased, and a repeated header keeps its last value. Lines without a
    // colon are skipped, and only leading blanks of a value are trimmed.
    std::map<std::string, std::string> headers;
    for (std::size_t pos = 0; pos < headerText.size();) {
        std::size_t end = headerText.find("\r\n", pos);
        if (end == std::string::npos) end = headerText.size();
        std::string line = headerText.substr(pos, end - pos);
        pos = end + 2;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
        headers[Lower(line.substr(0, colon))] = value;
    }

    Answer answer;
    std::string body;
    bool bodyRead = true;
    // Transfer-Encoding is checked before Content-Length and answered with 501 without reading any
    // body.
    if (headers.count("transfer-encoding")) {
        answer = {501, "", Html("Not Implemented", "<h1>Chunked bodies are not accepted here</h1>"), 0};
    } else if (headers.count("content-length")) {
        std::size_t length = 0;
        const std::string& text = headers["content-length"];
        // At most 9 digits, so stoul cannot overflow. "-1" or "1e3" gives 400, and "2000000" gives
        // 413 without reading the body.
        bool numeric = !text.empty() && text.size() <= 9;
        for (char c : text) numeric = numeric && std::isdigit(static_cast<unsigned char>(c));
        if (numeric) length = std::stoul(text);
        if (!numeric)
            answer = {400, "", Html("Bad Request", "<h1>Bad Content-Length</h1>"), 0};
        else if (length > kBodyLimit)
            answer = {413, "", Html("Payload Too Large", "<h1>Too large</h1>"), 0};
        else
            bodyRead = connection.ReadBytes(length, body);
    }
    if (!bodyRead) return;
    // Status 200 here means no body error chose the answer, so routing goes ahead.
    if (answer.status == 200) {
        if (method.empty() || target.empty() || target[0] != '/') {
            answer = {400, "", Html("Bad Request", "<h1>Bad Request</h1>"), 0};
        } else {
            std::size_t q = target.find('?');
            std::string path = target.substr(0, q);
            std::string query = q == std::string::npos ? "" : target.substr(q + 1);
            std::string keyText;
            // The IndexNow handler takes /indexnow for every method, and key files only on GET.
            // Both apply only when IndexNow is configured; everything else goes to Route.
            if (settings.indexNow && path == "/indexnow") {
                IndexNowReply reply = settings.indexNow->Handle(method, query, body);
                answer = {reply.status, "", reply.text + "\n", 0};
            } else if (settings.indexNow && method == "GET" && settings.indexNow->KeyFile(path, keyText)) {
                answer = {200, "", keyText, 0};
            } else {
                answer = Route(method, path, query, settings);
            }
        }
    }

    // Logged even for error answers, with header lines ending in "\n" and the raw body after a
    // blank line. Recording happens before any delay, so slow requests show up at once.
    std::string logged = requestLine + "\n";
    for (std::size_t pos = 0; pos < headerText.size();) {
        std::size_t end = headerText.find("\r\n", pos);
        if (end == std::string::npos) end = headerText.size();
        logged += headerText.substr(pos, end - pos) + "\n";
        pos = end + 2;
    }
    recorder.Record("HTTP request " + NowText() + " from " + connection.Peer(), logged + "\n" + body);
    std::string line = "HTTP " + method + " " + target + " -> " + std::to_string(answer.status);
    if (answer.delayMs > 0) line += " after " + std::to_string(answer.delayMs) + " ms";
    if (answer.trickle) line += " trickling";
    recorder.Print(line);

    // When Sleep returns false a stop arrived, and nothing is sent.
    if (answer.delayMs > 0 && !stop.Sleep(answer.delayMs)) return;
    if (answer.trickle)
        SendTrickling(connection, Response(answer), settings.trickleMs, stop);
    else
        connection.Send(Response(answer));
}

}  // namespace practice
