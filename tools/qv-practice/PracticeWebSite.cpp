/*
 * Serves the practice web site from a fixed table. robots.txt and the sitemap are built on each
 * call, the logo comes from a byte array, and two slashless folders redirect. Every other path
 * under /web is looked up in kWebPages or answered with a 404 page. Each page body is wrapped in
 * one HTML document with its title, and "{origin}" is replaced by the http address on the given
 * port. The return value only says whether the path belongs to the site; status, type, body and
 * redirect target go into the WebAnswer.
 */
#include "PracticeWebSite.h"

namespace practice {

namespace {

struct WebPage {
    const char* path;
    const char* title;
    const char* body;  // "{origin}" stands for http://127.0.0.1:PORT
};

// The home page is one long minified line, as many sites send them today.
const WebPage kWebPages[] = {
    {"/web/", "Practice Web - Home",
     "<h1>Practice Web</h1><ul><li><a href=about.html>About</a></li><li><a class=\"nav\" "
     "href=\"/web/products/\">Products</a></li><li><a "
     "href='{origin}/web/contact.html'>Contact</a></li><li><a "
     "target=_blank href=\"products/widgets.html\">Widgets</a></li><li><a href=\"private/secret.html\">Staff "
     "only</a></li><li><a href=\"missing.html\">Old page</a></li><li><a href=\"about.html#team\">Our "
     "team</a></li><li><a href=\"mailto:owner@practice.quorvantix.example\">Mail us</a></li><li><a "
     "href=\"http://elsewhere.example/\">A friend's site</a></li></ul><p><a href=\"images/logo.png\"><img "
     "src=\"images/logo.png\" alt=\"Logo\"></a></p><p><a href=\"news/\">News</a></p>"},
    {"/web/about.html", "Notes from the Team",
     "<h1 id=\"team\">Notes from the Team</h1>\n<p>Who we are.</p>\n<p><a\n   "
     "href=\"../web/products/gadgets.html\"\n"
     "   >Our gadgets</a></p>\n<p><a href=\"faq.html\">Questions</a></p>"},
    {"/web/products/", "Practice Web - Products",
     "<h1>Products</h1>\n<ul>\n<li><a href=\"widgets.html\">Widgets</a></li>\n<li><a "
     "href=\"gadgets.html\">Gadgets</a></li>\n<li><a href=\"./specs/sheet.html\">Data sheet</a></li>\n<li><a "
     "href=\"../contact.html\">Ask us</a></li>\n</ul>"},
    {"/web/products/widgets.html", "Practice Web - Widgets",
     "<h1>Widgets</h1>\n<p>Small, medium and large.</p>"},
    {"/web/products/gadgets.html", "Practice Web - Gadgets &amp; Gizmos",
     "<h1>Gadgets</h1>\n<p><a href=\"specs/sheet.html\">Data sheet</a></p>"},
    {"/web/products/specs/sheet.html", "Practice Web - Data Sheet",
     "<h1>Data sheet</h1>\n<p><a href=\"/web/\">Home</a></p>"},
    {"/web/contact.html", "Practice Web - Contact", "<h1>Contact</h1>\n<p>Write to us.</p>"},
    {"/web/news/", "Practice Web - News", "<h1>News</h1>\n<p>We opened a second workshop.</p>"},
    {"/web/faq.html", "Practice Web - Questions", "<h1>Questions</h1>\n<p>Ask us anything.</p>"},
    {"/web/news/archive.html", "Practice Web - News Archive",
     "<h1>News archive</h1>\n<p>Only the sitemap "
     "knows this page.</p>"},
    {"/web/private/secret.html", "Practice Web - Staff Only", "<h1>Staff only</h1>"},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Moves past each inserted text, so a replacement that itself contains `from` is not scanned
    // again.
    for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

// The smallest valid PNG: one transparent pixel.
const unsigned char kLogo[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
    0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
    0x0d, 0x0a, 0x2d, 0xb4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

bool ServeWebSite(const std::string& path, uint16_t port, WebAnswer& answer) {
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    if (path == "/robots.txt") {
        answer.contentType = "text/plain";
        answer.body =
            "# The practice web site\nUser-agent: *\nDisallow: /web/private/\n\nSitemap: " + origin +
            "/sitemap.xml\n";
        return true;
    }
    if (path == "/sitemap.xml") {
        answer.contentType = "application/xml";
        answer.body =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset "
            "xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
        // The sitemap lists the archive page, which no page links to, so only a crawler that reads
        // the sitemap finds it.
        for (const char* page : {"/web/", "/web/news/archive.html", "/web/contact.html"})
            answer.body += "  <url><loc>" + origin + page + "</loc></url>\n";
        answer.body += "</urlset>\n";
        return true;
    }
    // Anything outside the site returns false; "/webx" is not part of it.
    if (path != "/web" && !path.starts_with("/web/")) return false;
    if (path == "/web/images/logo.png") {
        answer.contentType = "image/png";
        answer.body.assign(reinterpret_cast<const char*>(kLogo), sizeof kLogo);
        return true;
    }
    // A folder without its slash moves to the folder, as on any web server,
    // so that its relative links resolve inside it.
    if (path == "/web" || path == "/web/products") {
        answer.status = 302;
        answer.location = origin + path + "/";
        answer.body = "<html><head><title>Moved</title></head><body><a href=\"" + answer.location +
                      "\">Moved</a></body></html>\n";
        return true;
    }
    std::string wanted = path;
    // A folder's index.html maps to the folder: "/web/products/index.html" loses its last ten
    // characters and becomes "/web/products/".
    if (wanted.ends_with("/index.html")) wanted.resize(wanted.size() - 10);
    for (const WebPage& page : kWebPages) {
        if (wanted != page.path) continue;
        answer.body = std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + page.title +
                      "</title></head><body>" + Replace(page.body, "{origin}", origin) + "</body></html>";
        // The home page ends without a line break, so it stays one line; every other page gets a
        // trailing newline.
        if (wanted == "/web/") return true;
        answer.body += "\n";
        return true;
    }
    // An unknown path under /web still returns true, with status 404 and the default HTML content
    // type.
    answer.status = 404;
    answer.body = "<html><head><title>Not Found</title></head>\n<body>\n<h1>Not Found</h1>\n</body></html>\n";
    return true;
}

}  // namespace practice
