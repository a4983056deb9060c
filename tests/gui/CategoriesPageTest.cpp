/*
 * Checks the main window's categories page against the form and the site models. SetUp copies the
 * shipped message catalog into a temp directory and initializes the main window there. It then
 * adds two sites with category lists and enters both in the chosen and category site lists before
 * the view is built. Clicks are real mouse events at item centres, each followed by event
 * processing so the models see the selection before the next check.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPixmap>
#include <QTabBar>
#include <QTest>
#include <cstdlib>

#include "MainWindowView.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Application.h"
#include "app/Startup.h"
#include "platform/Paths.h"

namespace qv {
namespace {

class CategoriesPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The catalog is in place before InitializeMainWindow is pointed at the temp directory.
        CopyFileOver(QV_SOURCE_DIR "/data/messages.cat", dir.File("messages.cat"));
        InitializeMainWindow(program, {dir.path(), {}});
        AddSite("Business Index", {"Business", "Computers/Software", "Shopping", "Arts"});
        AddSite("Pet Directory", {"Pets", "Livestock"});
        for (const char* name : {"Business Index", "Pet Directory"}) {
            form.List(ctl::ChosenSites).Add(name);
            form.List(ctl::CategorySites).Add(name);
        }
        view = std::make_unique<gui::MainWindowView>(program.mainWindow);
        view->show();
        // Switching the tab and processing events lays out the page's lists, which the item-rect
        // clicks below rely on.
        Find<QTabBar>(ctl::Tabs)->setCurrentIndex(5);
        QApplication::processEvents();
    }

    // Categories is stored as "cat", the given names, then "NULL". The page lists only the names
    // in between, sorted; e.g. the first site shows Arts, Business, Computers/Software, Shopping.
    void AddSite(const std::string& name, std::initializer_list<std::string> categories) {
        auto record = std::make_unique<SiteRecord>();
        record->Fields[field::Name] = name;
        record->Complex = 1;
        record->Categories = {"cat"};
        for (const auto& c : categories) record->Categories.push_back(c);
        record->Categories.push_back("NULL");
        program.sites.Add(std::move(record));
    }

    template <class W>
    W* Find(int id) {
        return view->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
    }

    // visualItemRect gives the item's place in the viewport, so the row must be laid out for the
    // click to land on it.
    static void Click(QListWidget* list, int row) {
        QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QApplication::processEvents();
    }

    static QStringList Texts(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    Application program{ui, clock};
    Form& form = program.MainForm();
    std::unique_ptr<gui::MainWindowView> view;
};

TEST_F(CategoriesPageTest, ChoosingASiteShowsItsCategoriesAndPickingOneSetsTheSitesPick) {
    auto* sites = Find<QListWidget>(ctl::CategorySites);
    auto* categories = Find<QListWidget>(ctl::Categories);
    ASSERT_NE(nullptr, sites);
    ASSERT_NE(nullptr, categories);
    ASSERT_TRUE(sites->isVisible());
    EXPECT_TRUE(Find<QCheckBox>(ctl::SmartMatch)->isVisible());
    EXPECT_EQ(0, categories->count());

    Click(sites, 0);
    EXPECT_EQ((QStringList{"Arts", "Business", "Computers/Software", "Shopping"}), Texts(categories));
    // Choosing a site fills the category list without preselecting anything while the site's pick
    // is still "NULL".
    EXPECT_TRUE(categories->selectedItems().isEmpty());

    // Row 2 of the sorted list is "Computers/Software". Only the clicked site's pick changes; the
    // other stays "NULL".
    Click(categories, 2);
    EXPECT_EQ("Computers/Software", program.sites.Find("Business Index")->PickedCategory);
    EXPECT_EQ("NULL", program.sites.Find("Pet Directory")->PickedCategory);

    Click(sites, 1);
    EXPECT_EQ((QStringList{"Livestock", "Pets"}), Texts(categories));
    Click(categories, 1);
    EXPECT_EQ("Pets", program.sites.Find("Pet Directory")->PickedCategory);

    // Back to the first site: its pick shows selected.
    Click(sites, 0);
    ASSERT_EQ(1, categories->selectedItems().size());
    EXPECT_EQ(QStringLiteral("Computers/Software"), categories->selectedItems()[0]->text());
    EXPECT_EQ("Computers/Software", program.sites.Find("Business Index")->PickedCategory);

    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
        view->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/categories-page.png"));
}

TEST_F(CategoriesPageTest, TheSmartMatchBoxIsTheModelsCheckState) {
    auto* smart = Find<QCheckBox>(ctl::SmartMatch);
    ASSERT_NE(nullptr, smart);
    // Each click flips the form's SmartMatch state, so two clicks bring it back to unchecked.
    smart->click();
    EXPECT_TRUE(form.Checked(ctl::SmartMatch));
    smart->click();
    EXPECT_FALSE(form.Checked(ctl::SmartMatch));
}

}  // namespace
}  // namespace qv
