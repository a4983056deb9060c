#include "submit/RequestBuilder.h"

#include "platform/AppendToFile.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/CaptureProfile.h"
#include "submit/IndexNow.h"
#include "submit/SmartMatch.h"

namespace qv {

namespace {
constexpr int kUrlEntry = 18;

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

void RemoveName(ListBox& list, const std::string& name) {
    for (int i = list.Count() - 1; i >= 0; --i)
        if (list.Text(i) == name) list.Delete(i);
}
}  // namespace

std::string PlusBlanks(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == ' ') c = '+';
    return out;
}

std::string FormEscape(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool escape = c == '&' || c == '=' || c == '+' || c == '%' || c == '#' || c < 0x20 || c >= 0x7F;
        if (escape) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void LeaveSiteOut(Program& program, const std::string& name) {
    Form& form = program.MainForm();
    RemoveName(form.List(ctl::ChosenSites), name);
    ListBox& categorySites = form.List(ctl::CategorySites);
    // The categories list shows the site being removed: it goes with it.
    if (categorySites.Text(categorySites.CurrentSelection()) == name) form.List(ctl::Categories).Clear();
    RemoveName(categorySites, name);
    // An exact look-up: by prefix, "Yahoo" would count as listed beside
    // "Yahoo Canada" and vanish from both lists.
    ListBox& available = form.List(ctl::AvailableSites);
    bool listed = false;
    for (int i = 0; i < available.Count() && !listed; ++i) listed = available.Text(i) == name;
    if (!listed) available.Add(name);
}

int BuildSiteRequest(Program& program, SiteRecord& site) {
    auto& f = site.Fields;
    const auto& v = program.state.ProfileValues;
    const std::string method = f[field::Method];
    const bool http = method == "GET" || method == "POST";
    const bool mail = Contains(method, "MAILTO");
    // Values of a form are escaped so that "&", "=" or "+" inside them stay
    // part of the value; the URL entry arrives percent-encoded already.
    auto formValue = [](const std::string& value) { return PlusBlanks(FormEscape(value)); };

    std::string pairs;
    int first = field::KeywordList;
    const std::string& keywordField = f[field::KeywordList];
    if (size_t colon = keywordField.find(':'); colon != std::string::npos) {
        // "keys :" and "keys+:" both name the field "keys".
        std::string name = keywordField.substr(0, colon);
        if (!name.empty()) name.pop_back();
        std::string list;
        for (int i = 0; i < 16; ++i) {
            const std::string& keyword = v[static_cast<size_t>(i)];
            if (!keyword.empty()) list += (http ? FormEscape(keyword) : keyword) + "+";
        }
        if (http)
            pairs += "&" + name + "=" + list;
        else if (mail)
            pairs += name + "=" + list + "\r\n";
        first = 16;
    }

    for (int i = first; i <= 30; ++i) {
        const std::string& name = f[static_cast<size_t>(i)];
        if (name.empty() || name == " ") continue;
        std::string value = v[static_cast<size_t>(i)];
        // One field for first and last name.
        if (i == 21 && f[21] == f[22]) value = v[21] + " " + v[22];
        if (i == 23 && !v[24].empty()) value = v[23] + " " + v[24];
        if (http)
            pairs += "&" + name + "=" + (i == kUrlEntry ? PlusBlanks(value) : formValue(value));
        else if (mail)
            // A person reads the mail: the URL as typed, not its encoded form.
            pairs += name + "=" + (i == kUrlEntry ? DecodeFormValue(value) : value) + "\r\n";
    }

    if (site.Complex != 0) {
        if (site.Category(1) == "NULL") {
            // The site lists no categories: it takes the first keyword as typed.
            site.PickedCategory = program.MainForm().Text(ctl::Keywords[0]);
        } else {
            switch (ChooseCategory(program, site)) {
                case CategoryOutcome::NoEndMarker:
                    if (program.state.VerboseLog)
                        AppendToFile(JoinPath(program.state.LogsDir, "SiteErr.wri"), site.Name(),
                                     program.clock);
                    LeaveSiteOut(program, site.Name());
                    return kRequestDropSite;
                case CategoryOutcome::CancelSubmission:
                    site.PickedCategory = "NULL";
                    return kRequestCancelled;
                case CategoryOutcome::RemoveSite: LeaveSiteOut(program, site.Name()); return kRequestDropSite;
                case CategoryOutcome::Picked: break;
            }
        }
        if (program.state.SiteLog)
            AppendToFile(program.state.DebugLogPath,
                         "Picked category " + site.PickedCategory + " for site " + site.Name() + "\r\n",
                         program.clock);
        // The record keeps the category as listed; only the pair carries the
        // encoded form, so a second build does not encode it twice.
        const std::string& categoryField = site.Category(0);
        if (http)
            pairs += "&" + categoryField + "=" + formValue(site.PickedCategory);
        else if (mail)
            pairs += categoryField + "=" + site.PickedCategory + "\r\n";
        // A lone blank would have gone out as "+", which counts as a category.
        if (IsNoCategory(http ? PlusBlanks(site.PickedCategory) : site.PickedCategory)) site.Complex = 0;
    }

    const std::string& action = f[field::ActionUrl];
    const std::string& fixedQuery = f[field::FixedQuery];
    const std::string& formPage = f[field::FormPageUrl];
    if (Contains(method, "POST")) {
        std::string url = action;
        std::string body;
        if (size_t q = url.find('?'); q != std::string::npos) {
            body = url.substr(q + 1) + fixedQuery;
            url.resize(q);
        } else {
            body = fixedQuery;
        }
        body = TrimWhiteSpace(body + pairs + "\r\n");
        if (!body.empty() && body[0] == '&') body.erase(0, 1);
        std::string headers = formPage.empty()
                                  ? "Pragma: no-cache\r\nContent-type: application/x-www-form-urlencoded\r\n"
                                  : "Pragma: no-cache\r\nReferer: " + formPage +
                                        "\r\nContent-type: application/x-www-form-urlencoded\r\n";
        if (headers.size() > kMaxRequestHeaders) headers.resize(kMaxRequestHeaders);
        site.RequestUrl = url;
        site.RequestBody = body;
        site.RequestHeaders = headers;
    } else if (Contains(method, "GET")) {
        if (!fixedQuery.empty()) {
            const std::string& name = site.Name();
            bool needsMark = fixedQuery[0] != '?' && (Contains(name, "AltaVista") || Contains(name, "Lycos"));
            site.RequestUrl = action + (needsMark ? "?" : "") + fixedQuery + pairs;
            site.RequestHeaders = "Pragma: no-cache\r\nReferer: " + formPage + "\r\n";
        }
        site.RequestBody = " ";
    } else if (method == kIndexNowMethod) {
        // One GET names the page; the endpoint itself is the action URL.
        const ProgramState& st = program.state;
        site.RequestUrl =
            IndexNowGetUrl(TrimWhiteSpace(action), TrimWhiteSpace(program.MainForm().Text(ctl::Url)),
                           st.IndexNowKey, st.IndexNowKeyLocation);
        site.RequestHeaders = "Pragma: no-cache\r\n";
        site.RequestBody = " ";
    } else if (mail) {
        f[field::Method] = "MAILTO";
        size_t colon = action.rfind(':');
        site.RequestUrl = colon == std::string::npos ? std::string() : action.substr(colon);
        site.RequestBody = pairs;
    }
    return kRequestBuilt;
}

}  // namespace qv
