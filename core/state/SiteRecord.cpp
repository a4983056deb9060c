/*
 * Provides a site record's bounds-checked category lookup and the owning list's insertion, removal
 * from the front and lookup by name.
 */
#include "state/SiteRecord.h"

namespace qv {

const std::string& SiteRecord::Category(int i) const {
    static const std::string kEmpty;
    // A negative or past-the-end index gets a shared empty string instead of undefined access, so
    // callers may probe past the stored "NULL" end.
    if (i < 0 || i >= static_cast<int>(Categories.size())) return kEmpty;
    return Categories[static_cast<size_t>(i)];
}

bool SiteList::Add(std::unique_ptr<SiteRecord> record) {
    if (Full() || !record) return false;
    records_.push_back(std::move(record));
    return true;
}

std::unique_ptr<SiteRecord> SiteList::TakeFirst() {
    if (records_.empty()) return nullptr;
    std::unique_ptr<SiteRecord> first = std::move(records_.front());
    records_.erase(records_.begin());
    return first;
}

SiteRecord* SiteList::Find(const std::string& name) {
    for (auto& r : records_)
        if (r->Name() == name) return r.get();
    return nullptr;
}

}  // namespace qv
