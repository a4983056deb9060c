#pragma once
// Builds the request of one chosen site from its record and the captured
// profile: form-field pairs, the category, then the URL, body and header
// lines of a GET or POST, or the body of a submission mail. The result goes
// into the site record, where the run picks it up.
#include <string>

namespace qv {

struct Program;
struct SiteRecord;

// Result codes of BuildSiteRequest.
constexpr int kRequestBuilt = 1;
constexpr int kRequestDropSite = 11;   // leave this site out of the run
constexpr int kRequestCancelled = -1;  // the user stopped the submission

// The POST header text is cut to this length.
constexpr size_t kMaxRequestHeaders = 255;

// kRequestBuilt, kRequestDropSite or kRequestCancelled. On kRequestDropSite the
// site is already out of the selected and category-sites lists and back among
// the available sites (see LeaveSiteOut).
int BuildSiteRequest(Program& program, SiteRecord& site);

// Every blank becomes "+".
std::string PlusBlanks(const std::string& text);

// Form-escapes one value: "&", "=", "+", "%", "#", control bytes and bytes of
// 128 and above become "%" and two upper-case hex digits; blanks stay.
std::string FormEscape(const std::string& text);

// Takes a site out of the chosen-sites and category-sites lists and puts it
// back into the available list unless it is there. Safe to call twice.
void LeaveSiteOut(Program& program, const std::string& name);

}  // namespace qv
