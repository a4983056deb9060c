/*
 * Keeps the entries in items_, with a parallel selected_ vector of 0/1 flags at the same positions
 * and a focus index. A ListEvent goes out after each change. Insert and Delete keep both vectors
 * aligned and shift focus_ so it stays on the same entry. Between BeginUpdate and EndUpdate,
 * changes are only flagged, and the outermost EndUpdate sends one Reset.
 */
#include "ui/ListBox.h"

#include <algorithm>
#include <cctype>

namespace qv {

namespace {
const std::string kEmpty;
// Goes through unsigned char so that bytes above 127 never reach std::tolower as negative values.
int LowerByte(char c) { return std::tolower(static_cast<unsigned char>(c)); }
}  // namespace

int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = LowerByte(a[i]) - LowerByte(b[i]);
        if (d != 0) return d < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // A proper prefix sorts first, so "ab" comes before "Abc".
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerByte(text[i]) != LowerByte(prefix[i])) return false;
    return true;
}

ListBox::ListBox(bool sorted, Selection selection) : sorted_(sorted), selection_(selection) {}

const std::string& ListBox::Text(int index) const {
    if (index < 0 || index >= Count()) return kEmpty;
    return items_[static_cast<size_t>(index)];
}

std::vector<std::string> ListBox::Items() const { return items_; }

int ListBox::Add(const std::string& text) {
    if (!sorted_) return Insert(-1, text);
    // upper_bound places the new entry after every equal one. For example, adding "b" to
    // {"A","B","c"} inserts at 2.
    auto it = std::upper_bound(items_.begin(), items_.end(), text,
                               [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    return Insert(static_cast<int>(it - items_.begin()), text);
}

int ListBox::Insert(int index, const std::string& text) {
    if (index < 0 || index > Count()) index = Count();
    items_.insert(items_.begin() + index, text);
    selected_.insert(selected_.begin() + index, 0);
    // Moves focus along when an entry is inserted at or before it. A focus of -1 stays -1, since
    // index is never negative here.
    if (focus_ >= index) ++focus_;
    Changed(ListEvent::Kind::Inserted, index);
    return index;
}

bool ListBox::Delete(int index) {
    if (index < 0 || index >= Count()) return false;
    items_.erase(items_.begin() + index);
    selected_.erase(selected_.begin() + index);
    if (focus_ > index) --focus_;
    else if (focus_ == index) focus_ = std::min(focus_, Count() - 1);
    Changed(ListEvent::Kind::Deleted, index);
    return true;
}

void ListBox::Clear() {
    items_.clear();
    selected_.clear();
    focus_ = -1;
    Changed(ListEvent::Kind::Cleared, -1);
}

int ListBox::FindPrefix(const std::string& prefix, int startAfter) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        // Starts just after startAfter and wraps. For example, with 5 items and startAfter 3 the
        // order is 4,0,1,2,3. An empty list never enters the loop, so the modulo never sees zero.
        int i = (startAfter + k) % n;
        // Brings the index back into range when startAfter is below -1.
        if (i < 0) i += n;
        if (StartsWithNoCase(items_[static_cast<size_t>(i)], prefix)) return i;
    }
    return -1;
}

int ListBox::FindExact(const std::string& text, int startAfter) const {
    int n = Count();
    for (int k = 1; k <= n; ++k) {
        int i = (startAfter + k) % n;
        if (i < 0) i += n;
        if (CompareNoCase(items_[static_cast<size_t>(i)], text) == 0) return i;
    }
    return -1;
}

void ListBox::SetSelected(int index, bool selected) {
    // In a single-selection list, -1 with true marks nothing, and a Selection event is still sent.
    if (index == -1) {
        if (!MultiSelect()) {
            if (!selected) std::fill(selected_.begin(), selected_.end(), 0);
        } else {
            std::fill(selected_.begin(), selected_.end(), selected ? 1 : 0);
        }
        Changed(ListEvent::Kind::Selection, -1);
        return;
    }
    if (index < 0 || index >= Count()) return;
    if (!MultiSelect() && selected) std::fill(selected_.begin(), selected_.end(), 0);
    selected_[static_cast<size_t>(index)] = selected ? 1 : 0;
    // Deselecting leaves focus where it was.
    if (selected) focus_ = index;
    // In a single-selection list other entries may have lost their mark too.
    Changed(ListEvent::Kind::Selection, MultiSelect() ? index : -1);
}

bool ListBox::IsSelected(int index) const {
    if (index < 0 || index >= Count()) return false;
    return selected_[static_cast<size_t>(index)] != 0;
}

int ListBox::SelectedCount() const {
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

std::vector<int> ListBox::SelectedIndices() const {
    std::vector<int> out;
    for (int i = 0; i < Count(); ++i)
        if (selected_[static_cast<size_t>(i)]) out.push_back(i);
    return out;
}

// In a multi-selection list this is the lowest selected position.
int ListBox::CurrentSelection() const {
    for (int i = 0; i < Count(); ++i)
        if (selected_[static_cast<size_t>(i)]) return i;
    return -1;
}

void ListBox::SetCurrentSelection(int index) {
    std::fill(selected_.begin(), selected_.end(), 0);
    // An out-of-range index, such as -1, only clears the selection.
    if (index >= 0 && index < Count()) {
        selected_[static_cast<size_t>(index)] = 1;
        focus_ = index;
    }
    Changed(ListEvent::Kind::Selection, -1);
}

void ListBox::SetFocus(int index) {
    // Out of range becomes -1, and the event carries the resulting focus.
    focus_ = (index >= 0 && index < Count()) ? index : -1;
    Changed(ListEvent::Kind::Focus, focus_);
}

int ListBox::AddObserver(Observer observer) {
    int token = nextToken_++;
    observers_.emplace_back(token, std::move(observer));
    return token;
}

void ListBox::RemoveObserver(int token) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if (it->first == token) {
            observers_.erase(it);
            return;
        }
    }
}

void ListBox::EndUpdate() {
    // Extra EndUpdate calls never drive the depth below zero.
    if (updateDepth_ > 0) --updateDepth_;
    if (updateDepth_ == 0 && pendingChange_) {
        pendingChange_ = false;
        Changed(ListEvent::Kind::Reset, -1);
    }
}

void ListBox::Changed(ListEvent::Kind kind, int index) {
    if (updateDepth_ > 0) {
        pendingChange_ = true;
        return;
    }
    ListEvent event{kind, index};
    // Copied so that an observer may add or remove observers while it runs.
    auto observers = observers_;
    for (auto& [token, observer] : observers)
        if (observer) observer(event);
}

}  // namespace qv
