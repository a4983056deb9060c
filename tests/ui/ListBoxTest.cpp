/*
 * Tests ListBox sorting, searching, selection tracking and change notices, and Form's control
 * state with its notices.
 */
#include <gtest/gtest.h>

#include "ui/Form.h"
#include "ui/ListBox.h"

namespace qv {
namespace {

TEST(ListBox, SortedListIgnoresCase) {
    ListBox list;
    // Sorting ignores case: "alta" comes before "ALTB", which comes before "Beta".
    for (const char* s : {"yahoo", "Excite", "alta", "Beta", "ALTB"}) list.Add(s);
    EXPECT_EQ((std::vector<std::string>{"alta", "ALTB", "Beta", "Excite", "yahoo"}), list.Items());
}

TEST(ListBox, UnsortedListKeepsInsertionOrder) {
    // false makes the list unsorted. Insert(1, ...) goes before the entry at index 1.
    ListBox list(false);
    list.Add("b");
    list.Add("a");
    list.Insert(1, "c");
    EXPECT_EQ((std::vector<std::string>{"b", "c", "a"}), list.Items());
}

TEST(ListBox, PrefixAndExactSearchIgnoreCaseAndWrap) {
    ListBox list;
    for (const char* s : {"Alpha One", "alpha two", "Beta", "Gamma"}) list.Add(s);
    EXPECT_EQ(0, list.FindPrefix("ALPHA"));
    // Search begins after the given index and wraps: after 0 it finds 1, and after 1 it wraps back
    // to 0.
    EXPECT_EQ(1, list.FindPrefix("alpha", 0));
    EXPECT_EQ(0, list.FindPrefix("alpha", 1));  // wraps round
    EXPECT_EQ(-1, list.FindPrefix("Delta"));
    EXPECT_EQ(0, list.FindPrefix(""));  // everything matches an empty prefix
    EXPECT_EQ(2, list.FindExact("BETA"));
    // FindExact needs the whole text, ignoring case.
    EXPECT_EQ(-1, list.FindExact("Bet"));
    ListBox empty;
    EXPECT_EQ(-1, empty.FindPrefix("x"));
}

// The ends of the list: the last entry is found from every start, the first
// one after the last (wrapping), and a one-entry list finds its entry.
TEST(ListBox, SearchesReachTheFirstAndTheLastEntry) {
    ListBox list;
    for (const char* s : {"Alpha", "Beta", "Gamma", "Zeta Search"}) list.Add(s);
    struct Case {
        const char* text;
        int startAfter;
        int prefix;
        int exact;
    } cases[] = {
        {"zeta", -1, 3, -1},      {"ZETA SEARCH", -1, 3, 3}, {"zeta", 2, 3, -1},
        {"Zeta Search", 0, 3, 3}, {"alpha", 3, 0, 0},        {"Alpha", 2, 0, 0},
        {"zeta search", 3, 3, 3}, {"gamma", 3, 2, 2},        {"Zeta Searches", -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.startAfter));
        EXPECT_EQ(c.prefix, list.FindPrefix(c.text, c.startAfter));
        EXPECT_EQ(c.exact, list.FindExact(c.text, c.startAfter));
    }
    ListBox one;
    one.Add("Only");
    // In a one-entry list, starting after 0 wraps round to entry 0.
    for (int start : {-1, 0}) {
        EXPECT_EQ(0, one.FindPrefix("on", start));
        EXPECT_EQ(0, one.FindExact("ONLY", start));
    }
}

TEST(ListBox, MultipleSelectionFollowsDeletesAndInserts) {
    ListBox list(true, ListBox::Selection::Multiple);
    for (const char* s : {"a", "b", "c", "d", "e"}) list.Add(s);
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    EXPECT_EQ((std::vector<int>{1, 3}), list.SelectedIndices());
    // Deleting "b" moves the selected "d" from 3 to 2.
    list.Delete(1);
    EXPECT_EQ((std::vector<int>{2}), list.SelectedIndices());
    EXPECT_EQ("d", list.Text(2));
    // "0" sorts before the letters, pushing "d" to index 3.
    list.Add("0");  // sorts to the top, shifting the selection down
    EXPECT_EQ((std::vector<int>{3}), list.SelectedIndices());
    // Index -1 applies to every entry.
    list.SetSelected(-1, true);
    EXPECT_EQ(5, list.SelectedCount());
    list.SetSelected(-1, false);
    EXPECT_EQ(0, list.SelectedCount());
}

TEST(ListBox, SingleSelectionKeepsOneEntry) {
    ListBox list;
    for (const char* s : {"a", "b", "c"}) list.Add(s);
    list.SetSelected(0, true);
    // In single selection, selecting 2 drops 0.
    list.SetSelected(2, true);
    EXPECT_EQ((std::vector<int>{2}), list.SelectedIndices());
    EXPECT_EQ(2, list.CurrentSelection());
    list.SetCurrentSelection(-1);
    EXPECT_EQ(-1, list.CurrentSelection());
}

TEST(ListBox, OutOfRangeIsHarmless) {
    ListBox list;
    // Out-of-range indices give false or "", and selecting one is ignored.
    EXPECT_FALSE(list.Delete(0));
    EXPECT_EQ("", list.Text(3));
    list.SetSelected(7, true);
    EXPECT_FALSE(list.IsSelected(7));
}

TEST(ListBox, ObserversHearEachChangeOrOneResetForABatch) {
    ListBox list;
    std::vector<ListEvent::Kind> seen;
    list.AddObserver([&](const ListEvent& e) { seen.push_back(e.kind); });
    list.Add("x");
    list.Delete(0);
    // Between BeginUpdate and EndUpdate the two adds produce one Reset instead of two Inserted
    // notices.
    list.BeginUpdate();
    list.Add("y");
    list.Add("z");
    list.EndUpdate();
    EXPECT_EQ((std::vector<ListEvent::Kind>{ListEvent::Kind::Inserted, ListEvent::Kind::Deleted,
                                            ListEvent::Kind::Reset}),
              seen);
}

TEST(Form, HoldsControlStateAndNotifiesChanges) {
    Form form;
    std::vector<std::pair<int, Form::Change>> seen;
    form.AddObserver([&](int id, Form::Change c) { seen.emplace_back(id, c); });
    // Five notices follow: text, checked, visible, caption and list. The repeated SetText adds
    // none.
    form.SetText(1050, "http://");
    form.SetText(1050, "http://");  // no change, no notice
    form.SetChecked(1158, true);
    form.SetVisible(1100, false);
    form.SetCaption("Busy");
    form.List(1112).Add("site");
    EXPECT_EQ("http://", form.Text(1050));
    EXPECT_TRUE(form.Checked(1158));
    EXPECT_FALSE(form.Visible(1100));
    // Ids never set read as visible and empty.
    EXPECT_TRUE(form.Visible(9999));
    EXPECT_EQ("", form.Text(9999));
    ASSERT_EQ(5u, seen.size());
    // The caption is reported with id 0.
    EXPECT_EQ(std::make_pair(0, Form::Change::Caption), seen[3]);
    EXPECT_EQ(std::make_pair(1112, Form::Change::List), seen[4]);
}

TEST(Form, DropSoftBreaksKeepsTheUsersOwnLineBreaks) {
    Form form;
    // "\r\r\n" is a soft break and is removed with no space, so "para\r\r\ngraph" becomes
    // "paragraph". "\r\n" is kept.
    form.SetText(1257, "one long para\r\r\ngraph that wrapped\r\nsecond");
    form.DropSoftBreaks(1257);
    EXPECT_EQ("one long paragraph that wrapped\r\nsecond", form.Text(1257));
}

}  // namespace
}  // namespace qv
