#pragma once
// Deciding a site's category from the profile's keywords, and the two
// category lists of the main window's categories page.
#include <string>
#include <vector>

namespace qv {

struct Program;
struct SiteRecord;
class LookUpArray;

// How the category decision for one site ended.
enum class CategoryOutcome {
    Picked,            // PickedCategory holds the decision ("NULL" when the chooser gave none)
    CancelSubmission,  // the user stopped the whole submission in the chooser
    RemoveSite,        // the user left this site out in the chooser
    NoEndMarker,       // the site's category list has no "NULL" within its 300 entries
};

// "NULL", a single blank or empty: no category chosen.
bool IsNoCategory(const std::string& category);

// The site's category values: entries 1 onward, up to the "NULL" marker (or
// to the end of the stored entries when there is none).
std::vector<std::string> CategoryValues(const SiteRecord& site);

// For a site that takes a category and whose first value is not "NULL": a
// category picked by hand stands; otherwise the smart match over the captured
// keywords, then the first category when SmartDefault is set, then the
// earlier pick, and last the category chooser.
// Sets PickedCategory (to "NULL" on CancelSubmission).
CategoryOutcome ChooseCategory(Program& program, SiteRecord& site);

// True and PickedCategory set when the keyword table links `keyword` to one of
// the site's categories; otherwise PickedCategory becomes "NULL".
bool LookUpCategory(const LookUpArray& table, SiteRecord& site, const std::string& keyword);

// Selection change in the category-sites list: show that site's categories.
void ShowSiteCategories(Program& program);
// Selection change in the categories list: it becomes the site's pick.
void PickSiteCategory(Program& program);

}  // namespace qv
