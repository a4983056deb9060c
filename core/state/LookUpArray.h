#pragma once
// The keyword table of the smart match: groups of upper-case words, one topic
// per group. Group order and word order matter, the first match wins. The
// words are static data; the table only holds views of the groups.
#include <span>
#include <string_view>
#include <vector>

namespace qv {

using KeywordGroup = std::span<const std::string_view>;

class LookUpArray {
public:
    // Fills the table with the built-in groups (any earlier content goes).
    void Build();
    // Empties the table; the groups themselves are static and stay.
    void Clear() { groups_.clear(); }

    int Count() const { return static_cast<int>(groups_.size()); }
    bool Empty() const { return groups_.empty(); }
    const KeywordGroup& operator[](int i) const { return groups_[static_cast<size_t>(i)]; }
    auto begin() const { return groups_.begin(); }
    auto end() const { return groups_.end(); }

private:
    std::vector<KeywordGroup> groups_;
};

// The built-in groups, in table order.
std::span<const KeywordGroup> BuiltInKeywordGroups();

}  // namespace qv
