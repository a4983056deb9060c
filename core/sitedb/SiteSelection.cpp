/*
 * Moves site names between the available and chosen list boxes, keeps the category-sites list in
 * step with the chosen one, and refills the available list from program.sites. Each move first
 * takes a snapshot of the selected entries and their positions. It then walks that snapshot and
 * finds each entry's current position before deleting it, because the loop pumps messages and the
 * lists can change in the meantime. FindEntry is the exact-text lookup that every step shares.
 */
#include "sitedb/SiteSelection.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/AppendToFile.h"
#include "sitedb/ListBatch.h"
#include "sitedb/SiteDatabase.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {

namespace {

struct PickedEntry {
    int position;  // where it was when the operation began
    std::string name;
};

// The snapshot is in the order SelectedIndices gives. CurrentPosition's offset of k only holds if
// that order is ascending.
std::vector<PickedEntry> SelectedEntries(const ListBox& list) {
    std::vector<PickedEntry> out;
    for (int i : list.SelectedIndices()) out.push_back({i, list.Text(i)});
    return out;
}

// Where the k-th picked entry sits now: each earlier move took one entry
// above it. Pumping messages between moves lets the person act meanwhile, so
// the entry is looked up by its text when it is not where it should be.
int CurrentPosition(const ListBox& list, const PickedEntry& entry, int k) {
    // Example: the picked positions are 2, 5 and 7. After two deletions, the third entry (k = 2)
    // is expected at 7 - 2 = 5.
    int expected = entry.position - k;
    if (expected >= 0 && expected < list.Count() && list.Text(expected) == entry.name) return expected;
    return FindEntry(list, entry.name);
}

}  // namespace

int FindEntry(const ListBox& list, const std::string& text) {
    if (!list.Sorted()) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.Text(i) == text) return i;
        return -1;
    }
    // Entries equal but for case sit together from the first one not below.
    int lo = 0, hi = list.Count();
    // This is a lower bound in CompareNoCase order, so it relies on the list being sorted that
    // way. Example: with alpha, Atlas, ATLAS, beta and text ATLAS, lo stops at 1, the scan passes
    // Atlas and returns 2.
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (CompareNoCase(list.Text(mid), text) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (int i = lo; i < list.Count() && CompareNoCase(list.Text(i), text) == 0; ++i)
        if (list.Text(i) == text) return i;
    return -1;
}

bool OffersCategoryChoice(const SiteRecord& record) {
    if (!record.Complex) return false;
    const std::string& first = record.Category(1);
    const std::string& second = record.Category(2);
    // Both of the first two category slots must be filled, and neither may hold the NULL marker. A
    // record that is not Complex never offers a choice.
    return !first.empty() && first != "NULL" && !second.empty() && second != "NULL";
}

void AddSelectedSites(Program& program) {
    Form& form = program.MainForm();
    ListBox& available = form.List(ctl::AvailableSites);
    ListBox& chosen = form.List(ctl::ChosenSites);
    ListBox& categorySites = form.List(ctl::CategorySites);
    std::vector<PickedEntry> picked = SelectedEntries(available);
    if (picked.empty()) {
        program.ui.MessageBox("No Sites Selected to add.", kMainWindowCaption, MessageIcon::Exclamation);
        return;
    }
    // Names of the records that offer a category choice, looked up once.
    std::unordered_set<std::string> withChoice;
    // One pass over the records means each picked name then costs one set lookup. Records that
    // share a name collapse into a single entry.
    for (int i = 0; i < program.sites.Count(); ++i)
        if (OffersCategoryChoice(program.sites[i])) withChoice.insert(program.sites[i].Name());

    ListBatch holdAvailable(available), holdChosen(chosen), holdCategorySites(categorySites);
    for (size_t k = 0; k < picked.size(); ++k) {
        const PickedEntry& entry = picked[k];
        int position = CurrentPosition(available, entry, static_cast<int>(k));
        if (position < 0) continue;  // moved away meanwhile
        // The name reaches the chosen list before it leaves the available one. The category-sites
        // list never gets the same name twice.
        chosen.Add(entry.name);
        if (withChoice.count(entry.name) && FindEntry(categorySites, entry.name) < 0)
            categorySites.Add(entry.name);
        available.Delete(position);
        // Pumping here lets other messages run between moves, which is why each later position is
        // looked up again.
        program.ui.PumpMessages();
    }
}

void AddAllSites(Program& program) {
    ListBox& available = program.MainForm().List(ctl::AvailableSites);
    {
        ListBatch holdAvailable(available);
        for (int i = 0; i < available.Count(); ++i)
            if (available.Text(i).find(kOnlyMarker) == std::string::npos) available.SetSelected(i, true);
    }
    // The batch scope has closed by this point, before AddSelectedSites opens its own batch on the
    // same list.
    if (available.SelectedCount() == 0) {
        program.ui.MessageBox(
            "No more sites can be MASS selected.\r\nThe sites that remain have all asked to be flagged as "
            "'specific' information sites (by using the ONLY flag).\r\nThese sites must be individually "
            "selected and added if you wish to use them.",
            "Specific Submission Dialog");
        return;
    }
    AddSelectedSites(program);
}

void RemoveSelectedSites(Program& program) {
    Form& form = program.MainForm();
    ListBox& available = form.List(ctl::AvailableSites);
    ListBox& chosen = form.List(ctl::ChosenSites);
    ListBox& categorySites = form.List(ctl::CategorySites);
    std::vector<PickedEntry> picked = SelectedEntries(chosen);
    if (picked.empty()) {
        program.ui.MessageBox("No Sites Selected to remove.", kMainWindowCaption, MessageIcon::Stop);
        return;
    }
    std::unordered_set<std::string> removed;
    {
        ListBatch holdAvailable(available), holdChosen(chosen), holdCategorySites(categorySites);
        for (size_t k = 0; k < picked.size(); ++k) {
            program.ui.PumpMessages();
            const PickedEntry& entry = picked[k];
            int position = CurrentPosition(chosen, entry, static_cast<int>(k));
            if (position < 0) continue;
            removed.insert(entry.name);
            // Only an entry of exactly this name counts: with a search by
            // prefix "Atlas" would not come back while "Atlas Search" is listed.
            if (FindEntry(available, entry.name) < 0) available.Add(entry.name);
            chosen.Delete(position);
            int categoryPosition = FindEntry(categorySites, entry.name);
            if (categoryPosition >= 0) categorySites.Delete(categoryPosition);
            program.ui.PumpMessages();
        }
    }
    // The records' marks in one pass over the list rather than one per name.
    for (int i = 0; i < program.sites.Count(); ++i) {
        SiteRecord& record = program.sites[i];
        if (removed.count(record.Name())) record.Selected = 0;
    }
    // This runs whenever the snapshot was non-empty, even if every picked entry had vanished
    // during the loop.
    form.List(ctl::Categories).Clear();
}

void RemoveAllSites(Program& program) {
    ListBox& chosen = program.MainForm().List(ctl::ChosenSites);
    chosen.SetSelected(-1, true);
    RemoveSelectedSites(program);
}

void RefreshSiteList(Program& program) {
    Form& form = program.MainForm();
    ProgramState& state = program.state;
    ListBox& available = form.List(ctl::AvailableSites);
    ListBox& chosen = form.List(ctl::ChosenSites);
    available.Clear();
    chosen.Clear();
    form.SetCaption("Refreshing Site List");
    if (state.FullLog)
        AppendToFile(state.DebugLogPath, "Global.SiteTypes = " + state.Global.SiteTypes + "\r\n",
                     program.clock);
    {
        ListBatch holdAvailable(available);
        for (int i = 0; i < program.sites.Count(); ++i) {
            program.ui.PumpMessages();
            // Pumping messages can shrink program.sites, so the bound is checked again before
            // indexing.
            if (i >= program.sites.Count()) break;
            const SiteRecord& record = program.sites[i];
            // A record is listed only when its type passes the filter and its name is in neither
            // list, so a duplicate name appears once.
            if (TypeShown(state.Global.SiteTypes, record.TypeCode) &&
                !IsNameListed(available, record.Name()) && !IsNameListed(chosen, record.Name()))
                available.Add(record.Name());
        }
    }
    // The caption shows the first branding string and then the entry count of both lists after the
    // refill.
    form.SetCaption(state.Branding[0] + " " + std::to_string(available.Count() + chosen.Count()) +
                    " Sites Processed and Available");
}

}  // namespace qv
