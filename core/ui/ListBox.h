#pragma once
// A list box with the semantics the windows rely on: sorted without regard to
// case (or kept in insertion order), single or multiple selection, prefix and
// exact search, a focus line. Every list of the program is one of these.
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// What changed in a list, so that a view can follow it without rebuilding.
struct ListEvent {
    enum class Kind { Inserted, Deleted, Cleared, Selection, Focus, Reset };
    Kind kind;
    int index;  // the entry concerned; -1 for all entries
};

class ListBox {
public:
    enum class Selection { Single, Multiple };

    explicit ListBox(bool sorted = true, Selection selection = Selection::Single);

    bool Sorted() const { return sorted_; }
    bool MultiSelect() const { return selection_ == Selection::Multiple; }

    int Count() const { return static_cast<int>(items_.size()); }
    // Text at `index`; empty for an index out of range.
    const std::string& Text(int index) const;
    std::vector<std::string> Items() const;

    // Adds in sorted place (case ignored; after equal entries) or at the end;
    // returns the new entry's position.
    int Add(const std::string& text);
    // Inserts at `index` (-1 = at the end) whatever the sort order.
    int Insert(int index, const std::string& text);
    // Deletes the entry at `index`; false when there is none.
    bool Delete(int index);
    void Clear();

    // First entry after `startAfter` (-1 = from the top) that begins with
    // `prefix`, case ignored, wrapping round; -1 when none.
    int FindPrefix(const std::string& prefix, int startAfter = -1) const;
    // First entry equal to `text`, case ignored, same search order; -1 when none.
    int FindExact(const std::string& text, int startAfter = -1) const;

    // Selection. In a single-selection list selecting an entry drops the
    // previous one. `index` -1 in SetSelected means every entry.
    void SetSelected(int index, bool selected);
    bool IsSelected(int index) const;
    int SelectedCount() const;
    // Positions of the selected entries, ascending.
    std::vector<int> SelectedIndices() const;
    // Current (single) selection: the first selected entry, or -1.
    int CurrentSelection() const;
    void SetCurrentSelection(int index);

    int Focus() const { return focus_; }
    void SetFocus(int index);

    // Observers hear of every change. Between BeginUpdate and EndUpdate they
    // hear nothing; EndUpdate then sends one Reset when anything changed.
    using Observer = std::function<void(const ListEvent&)>;
    int AddObserver(Observer observer);
    void RemoveObserver(int token);
    void BeginUpdate() { ++updateDepth_; }
    void EndUpdate();

private:
    void Changed(ListEvent::Kind kind, int index);

    bool sorted_;
    Selection selection_;
    std::vector<std::string> items_;
    std::vector<char> selected_;
    int focus_ = -1;
    int updateDepth_ = 0;
    bool pendingChange_ = false;
    std::vector<std::pair<int, Observer>> observers_;
    int nextToken_ = 1;
};

// Case-insensitive (ASCII) comparison used by sorted lists.
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

}  // namespace qv
