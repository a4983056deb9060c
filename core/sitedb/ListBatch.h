#pragma once
// Holds a list's observers back while many entries change: a view then hears
// one reset at the end instead of one event per entry, which keeps long
// lists from costing time in proportion to their square.
#include "ui/ListBox.h"

namespace qv {

class ListBatch {
public:
    explicit ListBatch(ListBox& list) : list_(list) { list_.BeginUpdate(); }
    ~ListBatch() { list_.EndUpdate(); }
    ListBatch(const ListBatch&) = delete;
    ListBatch& operator=(const ListBatch&) = delete;

private:
    ListBox& list_;
};

}  // namespace qv
