#pragma once
// One target site as read from the site database, and the list that owns
// every loaded record for the life of the program.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

constexpr int kSiteFieldCount = 34;
constexpr int kCategoryCount = 300;
constexpr int kMaxSites = 5000;

// Indices of the named fields.
namespace field {
constexpr int Name = 0;
constexpr int ActionUrl = 2;
constexpr int Method = 3;
constexpr int KeywordList = 4;  // like 5..30 unless it holds a colon
constexpr int FormPageUrl = 31;
constexpr int CheckUrl = 32;
constexpr int FixedQuery = 33;
}  // namespace field

struct SiteRecord {
    std::array<std::string, kSiteFieldCount> Fields;
    int32_t Complex = 0;
    // Entry 0: the form field that receives the category; then the
    // categories in file order, ended by a stored "NULL".
    std::vector<std::string> Categories;
    std::string PickedCategory = "NULL";
    // PickedCategory was chosen by the user (categories page, chooser or a
    // loaded profile): it stands over the smart match and the default.
    bool HandPicked = false;
    std::string TypeCode = "DF";
    int32_t Selected = 0;
    int32_t Failed = 0;
    std::string RequestBody;
    std::string RequestHeaders;
    std::string RequestUrl;

    const std::string& Name() const { return Fields[field::Name]; }
    // Category entry i, or empty past the stored ones.
    const std::string& Category(int i) const;
};

// The loaded sites in file order; owns its records.
class SiteList {
public:
    int Count() const { return static_cast<int>(records_.size()); }
    bool Full() const { return Count() >= kMaxSites; }
    SiteRecord& operator[](int i) { return *records_[static_cast<size_t>(i)]; }
    const SiteRecord& operator[](int i) const { return *records_[static_cast<size_t>(i)]; }
    // Takes the record; false (and the record is dropped) when the list is full.
    bool Add(std::unique_ptr<SiteRecord> record);
    void Clear() { records_.clear(); }
    // Removes the first record from the list and hands it over; nullptr when empty.
    std::unique_ptr<SiteRecord> TakeFirst();
    // First record whose name equals `name` exactly; nullptr when none.
    SiteRecord* Find(const std::string& name);

    auto begin() { return records_.begin(); }
    auto end() { return records_.end(); }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

private:
    std::vector<std::unique_ptr<SiteRecord>> records_;
};

}  // namespace qv
