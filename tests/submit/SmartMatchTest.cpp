/*
 * Tests for how a site's category gets chosen: ChooseCategory, LookUpCategory and CategoryValues,
 * and the categories page of the main window. The expected order is a keyword found in a
 * category's text, then a keyword reaching a category through program.lookUpArray, then the first
 * category when SmartDefault is set, then the earlier pick, and only then the chooser dialog.
 * Keywords come from state.ProfileValues, which V(i) sets. Each site's category list starts with
 * "cat" and ends at a "NULL" marker. ui.modalKinds records every dialog shown, so a test can prove
 * the chooser was skipped.
 */
#include "MatchFixture.h"
#include "submit/CategoryMatchDlg.h"
#include "submit/SmartMatch.h"

namespace qv {
namespace {

class SmartMatchTest : public test::MatchFixture {
protected:
    // Every test here starts with the smart match box checked; the test that needs it off clears
    // it itself.
    SmartMatchTest() { form.SetChecked(ctl::SmartMatch, true); }
};

// One table row. Keywords become ProfileValues 0, 1, … in order, the categories go between the
// "cat" head and the "NULL" marker, and handPick is the PickedCategory before the call, with
// "NULL" meaning no pick.
struct SmartCase {
    const char* what;
    std::vector<std::string> keywords;  // ProfileValues 0 onward
    std::vector<std::string> categories;
    std::string handPick;
    bool smartDefault;
    std::string expected;
};

TEST_F(SmartMatchTest, PicksByTextThenByTableThenByDefaultThenByHand) {
    const SmartCase cases[] = {
        {"direct match ignores case",
         {"software"},
         {"Computers/Software", "Business"},
         "NULL",
         false,
         "Computers/Software"},
        {"direct match finds the keyword inside a category",
         {"JEWEL"},
         {"Shopping", "Jewelry & Gifts"},
         "NULL",
         false,
         "Jewelry & Gifts"},
        {"the table links a word to its group's topic",
         {"stallion"},
         {"Livestock", "Pets"},
         "NULL",
         false,
         "Livestock"},
        {"default beats an earlier automatic pick", {"zzqx"}, {"Business", "Pets"}, "Pets", true, "Business"},
        {"without default the earlier pick stands", {"zzqx"}, {"Business", "Pets"}, "Pets", false, "Pets"},
        {"empty keywords are skipped, the first that matches wins",
         {"", "pets", "business"},
         {"Business", "Pets"},
         "NULL",
         false,
         "Pets"},
        {"a found category beats an earlier automatic pick",
         {"pets"},
         {"Business", "Pets"},
         "Business",
         true,
         "Pets"},
        {"a keyword is the beginning of a table word",
         {"soft"},
         {"Games", "Software"},
         "NULL",
         false,
         "Software"},
        {"a category is the beginning of a table word", {"jet"}, {"Air", "Boats"}, "NULL", false, "Air"},
        {"earlier groups win: PERSONAL sits with OTHER",
         {"personal"},
         {"Singles", "Other"},
         "NULL",
         false,
         "Other"},
        {"table words keep their spelling", {"cokpit"}, {"Misc", "Aircraft"}, "NULL", false, "Aircraft"},
    };
    for (const SmartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Sites and all profile values are reset so keywords from a longer earlier row, such as
        // the three-keyword case, cannot leak into a shorter one.
        program.sites.Clear();
        for (auto& v : program.state.ProfileValues) v.clear();
        for (size_t i = 0; i < c.keywords.size(); ++i) V(static_cast<int>(i)) = c.keywords[i];
        SiteRecord& site = AddSite("Dir");
        site.Complex = 1;
        // The head "cat" and the trailing "NULL" frame the values; CategoryValues returns only
        // what lies between them, as the end-marker test below shows.
        site.Categories = {"cat"};
        for (const auto& v : c.categories) site.Categories.push_back(v);
        site.Categories.push_back("NULL");
        site.PickedCategory = c.handPick;
        program.state.SmartDefault = c.smartDefault ? 1 : 0;

        EXPECT_EQ(CategoryOutcome::Picked, ChooseCategory(program, site));
        EXPECT_EQ(c.expected, site.PickedCategory);
        // No row may open the chooser, because each one is decided by text, table, default or the
        // earlier pick.
        EXPECT_TRUE(ui.modalKinds.empty());
    }
}

// With the box off, keywords are ignored. First "pets" does not stop the default from choosing
// "Business", then "business" does not override the standing pick "Pets".
TEST_F(SmartMatchTest, WithoutTheSmartMatchBoxOnlyDefaultAndHandPickCount) {
    form.SetChecked(ctl::SmartMatch, false);
    V(0) = "pets";
    SiteRecord& site = AddSite("Dir");
    SetCategories(site, "cat", {"Business", "Pets"});
    site.PickedCategory = "Pets";
    program.state.SmartDefault = 1;
    ChooseCategory(program, site);
    EXPECT_EQ("Business", site.PickedCategory);

    program.state.SmartDefault = 0;
    site.PickedCategory = "Pets";
    V(0) = "business";
    ChooseCategory(program, site);
    EXPECT_EQ("Pets", site.PickedCategory);
}

// "zzqx" matches nothing, there is no default and no pick, so the dialog is the last resort; the
// queued handler stands in for the user choosing "Pets" and pressing OK.
TEST_F(SmartMatchTest, TheChooserIsAskedOnlyWhenNothingElseDecides) {
    V(0) = "zzqx";
    SiteRecord& site = AddSite("Dir");
    SetCategories(site, "cat", {"Business", "Pets"});
    ui.QueueDialog([](DialogModel& m) {
        // The cast holds because the only dialog this path is expected to show is the category
        // chooser.
        auto& d = static_cast<CCategoryMatchDlg&>(m);
        d.Categories().SetCurrentSelection(d.Categories().FindExact("Pets"));
        d.OnCommand(IDOK);
        return 0;
    });
    EXPECT_EQ(CategoryOutcome::Picked, ChooseCategory(program, site));
    EXPECT_EQ("Pets", site.PickedCategory);
    EXPECT_EQ(1u, ui.modalKinds.size());

    // Its answer is the earlier pick of the next decision.
    EXPECT_EQ(CategoryOutcome::Picked, ChooseCategory(program, site));
    EXPECT_EQ("Pets", site.PickedCategory);
    EXPECT_EQ(1u, ui.modalKinds.size());
}

// A failed lookup returns false and also resets the pick to "NULL", so the earlier "Pets" is lost.
// "Pets" itself fails because the table, not the site's list, is searched.
TEST_F(SmartMatchTest, LookUpCategoryClearsThePickWhenNothingFits) {
    SiteRecord& site = AddSite("Dir");
    SetCategories(site, "cat", {"Aircraft Parts", "Pets"});
    site.PickedCategory = "Pets";
    // The keyword reaches the aircraft group, but "Aircraft Parts" is longer
    // than every word of it, and "cockpit" is not how the table spells it.
    EXPECT_FALSE(LookUpCategory(program.lookUpArray, site, "plane"));
    EXPECT_EQ("NULL", site.PickedCategory);
    EXPECT_FALSE(LookUpCategory(program.lookUpArray, site, "cockpit"));
    EXPECT_FALSE(LookUpCategory(program.lookUpArray, site, "Pets"));

    // The table word matches regardless of case, but the pick keeps the site's own spelling
    // "AIRCRAFT".
    SetCategories(site, "cat", {"Pets", "AIRCRAFT"});
    EXPECT_TRUE(LookUpCategory(program.lookUpArray, site, "Fuselage"));
    EXPECT_EQ("AIRCRAFT", site.PickedCategory);
}

// "Livestock" follows "NULL", so even a keyword that the table sends to it finds nothing.
TEST_F(SmartMatchTest, ValuesAfterTheEndMarkerTakeNoPart) {
    SiteRecord& site = AddSite("Dir");
    site.Complex = 1;
    site.Categories = {"cat", "Business", "NULL", "Livestock"};
    EXPECT_EQ((std::vector<std::string>{"Business"}), CategoryValues(site));
    EXPECT_FALSE(LookUpCategory(program.lookUpArray, site, "stallion"));
}

// Without a marker, a search that matches nothing runs off the end: the outcome is NoEndMarker and
// the pick is cleared, not kept.
TEST_F(SmartMatchTest, ACategoryListWithoutEndMarkerIsReportedWhenTheMatchRunsOffIt) {
    V(0) = "zzqx";
    SiteRecord& site = AddSite("Dir");
    site.Complex = 1;
    site.Categories = {"cat", "Business", "Pets"};
    site.PickedCategory = "Pets";
    EXPECT_EQ(CategoryOutcome::NoEndMarker, ChooseCategory(program, site));
    EXPECT_EQ("NULL", site.PickedCategory);

    // A full list of 300 entries without "NULL" is the same.
    site.Categories.assign(300, "Business");
    EXPECT_EQ(CategoryOutcome::NoEndMarker, ChooseCategory(program, site));

    // A keyword found before the end decides without walking further.
    V(0) = "pets";
    site.Categories = {"cat", "Business", "Pets"};
    EXPECT_EQ(CategoryOutcome::Picked, ChooseCategory(program, site));
    EXPECT_EQ("Pets", site.PickedCategory);
}

// Selecting a row and then calling OnSelectionChange reproduces what a user's click delivers to
// the main window.
class CategoriesPageTest : public test::MatchFixture {
protected:
    void SelectSite(const std::string& name) {
        ListBox& sites = form.List(ctl::CategorySites);
        sites.SetCurrentSelection(sites.FindExact(name));
        program.mainWindow.OnSelectionChange(ctl::CategorySites);
    }
};

// Entries that begin another entry, compared without regard to case, fold into the longer one, and
// the list is sorted. That is why the pick "Arts" selects "Arts/Crafts", and "Dir Two", which has
// no pick, leaves nothing selected (-1).
TEST_F(CategoriesPageTest, ChoosingASiteListsItsCategoriesOnceAndSelectsItsPick) {
    SiteRecord& site = AddSite("Dir One");
    SetCategories(site, "cat", {"Business", "business", "Busi", "Arts/Crafts", "Arts", "Pets"});
    site.PickedCategory = "Arts";
    SiteRecord& other = AddSite("Dir Two");
    SetCategories(other, "cat", {"Travel", "Food"});
    Choose(site);
    Choose(other);

    SelectSite("Dir One");
    ListBox& categories = form.List(ctl::Categories);
    // "business" and "Busi" begin "Business"; "Arts" begins "Arts/Crafts".
    EXPECT_EQ((std::vector<std::string>{"Arts/Crafts", "Business", "Pets"}), categories.Items());
    EXPECT_EQ("Arts/Crafts", categories.Text(categories.CurrentSelection()));

    SelectSite("Dir Two");
    EXPECT_EQ((std::vector<std::string>{"Food", "Travel"}), categories.Items());
    EXPECT_EQ(-1, categories.CurrentSelection());
}

// The list selection is the hand pick: it writes PickedCategory directly, and reselecting the site
// restores it after the list was cleared.
TEST_F(CategoriesPageTest, PickingACategorySetsTheSitesPick) {
    SiteRecord& site = AddSite("Dir One");
    SetCategories(site, "cat", {"Business", "Pets"});
    Choose(site);
    SelectSite("Dir One");
    ListBox& categories = form.List(ctl::Categories);
    categories.SetCurrentSelection(categories.FindExact("Pets"));
    program.mainWindow.OnSelectionChange(ctl::Categories);
    EXPECT_EQ("Pets", site.PickedCategory);

    // Shown again later, the pick is selected.
    categories.Clear();
    SelectSite("Dir One");
    EXPECT_EQ("Pets", categories.Text(categories.CurrentSelection()));

    // A selection change that leaves nothing selected changes nothing.
    categories.SetCurrentSelection(-1);
    program.mainWindow.OnSelectionChange(ctl::Categories);
    EXPECT_EQ("Pets", site.PickedCategory);
}

// A pick made on the page wins against both a keyword that matches ("travel") and the default,
// without any dialog; a pick only assigned to the field, as for "Dir Two", is still replaced by
// the match.
TEST_F(CategoriesPageTest, APickByHandStandsOverTheSmartMatchAndTheDefault) {
    SiteRecord& site = AddSite("Dir One");
    SetCategories(site, "cat", {"Business", "Pets", "Travel"});
    Choose(site);
    SelectSite("Dir One");
    ListBox& categories = form.List(ctl::Categories);
    categories.SetCurrentSelection(categories.FindExact("Pets"));
    program.mainWindow.OnSelectionChange(ctl::Categories);

    form.SetChecked(ctl::SmartMatch, true);
    program.state.SmartDefault = 1;
    for (const char* keyword : {"zzqx", "travel"}) {
        SCOPED_TRACE(keyword);
        V(0) = keyword;
        EXPECT_EQ(CategoryOutcome::Picked, ChooseCategory(program, site));
        EXPECT_EQ("Pets", site.PickedCategory);
    }
    EXPECT_TRUE(ui.modalKinds.empty());

    // A site nobody picked for is still decided by the match.
    SiteRecord& other = AddSite("Dir Two");
    SetCategories(other, "cat", {"Business", "Pets", "Travel"});
    other.PickedCategory = "Pets";
    EXPECT_EQ(CategoryOutcome::Picked, ChooseCategory(program, other));
    EXPECT_EQ("Travel", other.PickedCategory);
}

}  // namespace
}  // namespace qv
