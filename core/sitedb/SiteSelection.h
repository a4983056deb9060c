#pragma once
// The sites page: moving names between the available list (1100) and the
// chosen list (1112), the category-sites list (1189) that follows the chosen
// one, and refilling the available list by the site-type filter.
#include <string>

namespace qv {

struct Program;
class ListBox;
struct SiteRecord;

inline constexpr const char* kOnlyMarker = "ONLY";

void AddSelectedSites(Program& program);
// Selects every available site that does not ask to be chosen alone
// ("ONLY" in its name) and adds the selection.
void AddAllSites(Program& program);
void RemoveSelectedSites(Program& program);
void RemoveAllSites(Program& program);
// Empties both lists and lists again every record the filter shows.
void RefreshSiteList(Program& program);

// The record is Complex and offers a choice: at least two category values
// before the "NULL" end marker.
bool OffersCategoryChoice(const SiteRecord& record);
// Position of the entry whose text equals `text` exactly; -1 when none.
int FindEntry(const ListBox& list, const std::string& text);

}  // namespace qv
