/*
 * Decides which category value a site's submission uses, and keeps the categories page in step.
 * ChooseCategory keeps a category picked by hand. Otherwise, when the smart-match box is checked,
 * it tries each of the first 16 non-empty profile values, first as a substring of a category value
 * and then through the keyword table. After that it falls back to the first category when
 * SmartDefault is set, then to the earlier pick, and last to the chooser dialog.
 * ShowSiteCategories lists the values of the selected site, and PickSiteCategory turns a selected
 * value into a hand pick that ChooseCategory then keeps.
 */
#include "submit/SmartMatch.h"

#include <algorithm>
#include <cctype>

#include "state/LookUpArray.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/CategoryMatchDlg.h"

namespace qv {

namespace {
std::string Upper(std::string text) {
    // The cast to unsigned char keeps bytes of 128 and above within the range toupper accepts.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Equal to `word` or the beginning of it, case ignored.
bool BeginsWord(std::string_view word, const std::string& text) {
    return StartsWithNoCase(std::string(word), text);
}

int StoredEntries(const SiteRecord& site) {
    // Capped by both the stored size and kCategoryCount, so the loops never index past either one.
    return std::min(static_cast<int>(site.Categories.size()), kCategoryCount);
}

enum class DirectMatch { Found, None, NoEndMarker };

// The first category value whose upper-cased text contains the keyword.
DirectMatch MatchDirectly(SiteRecord& site, const std::string& keyword) {
    // Example: the keyword "art" becomes "ART", which is found in the upper-cased "Arts & Crafts",
    // so that value is picked.
    const std::string wanted = Upper(keyword);
    const int stored = StoredEntries(site);
    // Entry 0 is skipped; category values start at entry 1.
    for (int i = 1; i < stored; ++i) {
        const std::string& value = site.Categories[static_cast<size_t>(i)];
        // A match found before the marker returns Found even when the list has no marker at all.
        if (value == "NULL") return DirectMatch::None;
        if (Upper(value).find(wanted) != std::string::npos) {
            site.PickedCategory = value;
            return DirectMatch::Found;
        }
    }
    // Walked off the list without meeting its end marker.
    return DirectMatch::NoEndMarker;
}

// The last resort: the category chooser.
CategoryOutcome AskUser(Program& program, SiteRecord& site) {
    // SiteName carries the site's name into the dialog and brings the chosen text back out.
    CCategoryMatchDlg dialog;
    dialog.SiteName = site.Name();
    dialog.Choices = CategoryValues(site);
    dialog.OnHelp = [&program] {
        if (program.openHelp) program.openHelp(kCategoriesHelpSection);
    };
    const int result = program.ui.RunModal(dialog);
    if (result == IDOK) {
        // The chooser hands back the chosen text, "NULL" when none was selected.
        site.PickedCategory = dialog.SiteName;
        // HandPicked is set only for a real value, so a "NULL" answer does not stand as a hand
        // pick at the next decision.
        site.HandPicked = !IsNoCategory(site.PickedCategory);
        return CategoryOutcome::Picked;
    }
    site.PickedCategory = "NULL";
    if (dialog.CancelCode == CCategoryMatchDlg::kCancelSubmission) return CategoryOutcome::CancelSubmission;
    if (dialog.CancelCode == CCategoryMatchDlg::kRemoveSite) return CategoryOutcome::RemoveSite;
    // Closed some other way: the site goes without a category.
    return CategoryOutcome::Picked;
}
}  // namespace

bool IsNoCategory(const std::string& category) {
    return category.empty() || category == " " || category == "NULL";
}

std::vector<std::string> CategoryValues(const SiteRecord& site) {
    std::vector<std::string> values;
    const int stored = StoredEntries(site);
    // Same range and marker as MatchDirectly, but a missing marker here just yields every stored
    // value from entry 1 on.
    for (int i = 1; i < stored; ++i) {
        const std::string& value = site.Categories[static_cast<size_t>(i)];
        if (value == "NULL") break;
        values.push_back(value);
    }
    return values;
}

// A group applies when BeginsWord links the keyword to any of its words. The site's values are
// then tried in list order against every word of that group, and the first linked value wins.
// Groups are tried in table order, so an earlier group decides even if a later one would link a
// different value.
bool LookUpCategory(const LookUpArray& table, SiteRecord& site, const std::string& keyword) {
    const std::vector<std::string> values = CategoryValues(site);
    for (const KeywordGroup& group : table) {
        bool keywordMatches = std::any_of(group.begin(), group.end(),
                                          [&](std::string_view word) { return BeginsWord(word, keyword); });
        if (!keywordMatches) continue;
        for (const std::string& value : values) {
            for (std::string_view word : group) {
                if (BeginsWord(word, value)) {
                    site.PickedCategory = value;
                    return true;
                }
            }
        }
    }
    site.PickedCategory = "NULL";
    return false;
}

CategoryOutcome ChooseCategory(Program& program, SiteRecord& site) {
    // A hand pick with a real value ends the decision at once; a hand pick that holds no category
    // is dropped.
    if (site.HandPicked && !IsNoCategory(site.PickedCategory)) return CategoryOutcome::Picked;
    site.HandPicked = false;
    // Kept aside so it can be restored when nothing new is found.
    const std::string earlierPick = site.PickedCategory;
    site.PickedCategory = "NULL";

    if (program.MainForm().Checked(ctl::SmartMatch)) {
        for (int k = 0; k < 16; ++k) {
            const std::string& keyword = program.state.ProfileValues[static_cast<size_t>(k)];
            if (keyword.empty()) continue;
            DirectMatch direct = MatchDirectly(site, keyword);
            // A list without its "NULL" marker ends the whole decision with no category, at the
            // first keyword that does not match directly.
            if (direct == DirectMatch::NoEndMarker) {
                site.PickedCategory = "NULL";
                return CategoryOutcome::NoEndMarker;
            }
            if (direct == DirectMatch::Found) break;
            if (LookUpCategory(program.lookUpArray, site, keyword)) break;
        }
    }

    // If entry 1 is also no category, the earlier pick comes next.
    if (IsNoCategory(site.PickedCategory) && program.state.SmartDefault)
        site.PickedCategory = site.Category(1);

    if (!IsNoCategory(site.PickedCategory)) return CategoryOutcome::Picked;
    if (!IsNoCategory(earlierPick)) {
        site.PickedCategory = earlierPick;
        return CategoryOutcome::Picked;
    }
    site.PickedCategory = "NULL";
    return AskUser(program, site);
}

void ShowSiteCategories(Program& program) {
    Form& form = program.MainForm();
    ListBox& sites = form.List(ctl::CategorySites);
    ListBox& categories = form.List(ctl::Categories);
    const std::string name = sites.Text(sites.CurrentSelection());
    // The list is cleared before the lookup, so a name with no record leaves it empty.
    categories.Clear();
    SiteRecord* site = program.sites.Find(name);
    if (!site) return;
    for (const std::string& value : CategoryValues(*site)) {
        // A value that begins an entry already listed adds nothing new.
        if (categories.FindPrefix(value) < 0) categories.Add(value);
    }
    if (!IsNoCategory(site->PickedCategory)) {
        int entry = categories.FindPrefix(site->PickedCategory);
        if (entry >= 0) categories.SetCurrentSelection(entry);
    }
}

void PickSiteCategory(Program& program) {
    Form& form = program.MainForm();
    ListBox& categories = form.List(ctl::Categories);
    int entry = categories.CurrentSelection();
    // Nothing changes unless both a category and a site are selected.
    if (entry < 0) return;
    ListBox& sites = form.List(ctl::CategorySites);
    int siteEntry = sites.CurrentSelection();
    if (siteEntry < 0) return;
    if (SiteRecord* site = program.sites.Find(sites.Text(siteEntry))) {
        site->PickedCategory = categories.Text(entry);
        site->HandPicked = true;
    }
}

}  // namespace qv
