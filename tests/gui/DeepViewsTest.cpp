// The three windows of a deep run on the offscreen platform: the page-type
// chooser, the retrieval window and the checklist, each agreeing with its
// model. With QV_SCREENSHOT_DIR set, the retrieval window and the checklist
// are saved there as pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "DeepRetrievalView.h"
#include "QtUi.h"
#include "deep/DeepCheckListDlg.h"
#include "deep/DeepRetrievalDlg.h"
#include "deep/PageTypesDlg.h"

namespace qv {
namespace {

// Looks up a child of `view` by the object name "ctl_<id>" (id 1079 gives "ctl_1079") and returns
// null when no child of type W has that name, so callers check for null before use.
template <class W>
W* Find(QWidget* view, int id) {
    return view->findChild<W*>(QStringLiteral("ctl_%1").arg(id));
}

// Runs `dialog` modally; `user` acts on the shown view.
int RunModal(gui::QtUi& ui, DialogModel& dialog, std::function<void(QDialog*)> user) {
    // The zero-delay timer fires only once the event loop inside ui.RunModal is running and the
    // dialog is the active modal widget. Calling `user` directly would find no dialog. A failed
    // ASSERT here leaves only this lambda, not the test.
    QTimer::singleShot(0, [user] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, shown);
        user(shown);
    });
    // Returns the code the dialog ends with, which the clicks made by `user` decide.
    return ui.RunModal(dialog);
}

void Save(QWidget* view, const char* name) {
    const char* dir = std::getenv("QV_SCREENSHOT_DIR");
    // Without QV_SCREENSHOT_DIR no picture is taken. The directory is not created here and the
    // result of save is not checked.
    if (!dir) return;
    view->grab().save(QString::fromUtf8(dir) + "/" + name);
}

TEST(DeepViewsTest, PageTypesTickedFromTheModelAndChosenByClicks) {
    gui::QtUi ui;
    CPageTypesDlg dialog;
    // The dialog ticks its boxes from the words in this string. The loop below expects exactly
    // boxes 1079 and 1101 ticked, so the other words tick nothing.
    dialog.PageTypes = "CFM ASP Unused htm*";
    int code = RunModal(ui, dialog, [](QDialog* d) {
        EXPECT_EQ(QStringLiteral("Select the Web Page TYPES to index"), d->windowTitle());
        QList<QCheckBox*> boxes = d->findChildren<QCheckBox*>();
        // The dialog has twelve check boxes in all. The loop then checks each entry of kBoxes by
        // id for its caption, its enabled state and its tick.
        ASSERT_EQ(12, boxes.size());
        for (const auto& box : page_types_ctl::kBoxes) {
            QCheckBox* check = Find<QCheckBox>(d, box.id);
            ASSERT_NE(nullptr, check) << box.id;
            EXPECT_EQ(QString::fromUtf8(box.caption), check->text());
            // A box whose `used` flag is false is shown disabled.
            EXPECT_EQ(box.used, check->isEnabled()) << box.id;
            bool ticked = box.id == 1079 || box.id == 1101;
            EXPECT_EQ(ticked, check->isChecked()) << box.id;
        }
        // Clicking 1079 unticks it and clicking 1088 ticks it, so after OK the ticked boxes are
        // 1101 and 1088. The expected "ASP PHP3 " shows that each chosen type is written back
        // followed by one space.
        Find<QCheckBox>(d, 1079)->click();
        Find<QCheckBox>(d, 1088)->click();
        Find<QPushButton>(d, IDOK)->click();
    });
    EXPECT_EQ(IDOK, code);
    EXPECT_EQ("ASP PHP3 ", dialog.PageTypes);
}

TEST(DeepViewsTest, RetrievalWindowShowsTheProgressLive) {
    gui::QtUi ui;
    CDeepRetrievalDlg dialog;
    // Opening modeless returns at once without an event loop, so the view is looked for among the
    // top-level widgets. The loop keeps the last match.
    ASSERT_TRUE(ui.OpenModeless(dialog));
    gui::DeepRetrievalView* view = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<gui::DeepRetrievalView*>(w)) view = v;
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(QStringLiteral("Deep Submission: Retrieval"), view->windowTitle());
    EXPECT_EQ(QStringLiteral("Indexing Page at (or below):"),
              Find<QLabel>(view, deep_retrieval_ctl::Heading)->text());
    EXPECT_EQ(QStringLiteral("Please Stand By..."), Find<QLabel>(view, deep_retrieval_ctl::StandBy)->text());
    // The button of the retrieval window stays hidden while the retrieval runs.
    EXPECT_FALSE(Find<QPushButton>(view, deep_retrieval_ctl::Button)->isVisible());
    QLineEdit* progress = Find<QLineEdit>(view, deep_retrieval_ctl::Progress);
    EXPECT_TRUE(progress->isReadOnly());
    for (const char* text : {"http://www.example-shop.com/products/", "Getting Titles... Got 12"}) {
        dialog.SetProgressText(text);
        // Events are processed before the text is read, so an update that travels through the
        // event queue has arrived by then.
        QApplication::processEvents();
        EXPECT_EQ(QString::fromUtf8(text), progress->text());
    }
    dialog.SetProgressText("http://www.example-shop.com/products/widgets.html");
    QApplication::processEvents();
    Save(view, "deep-retrieval.png");
    // Closing here keeps this window from staying among the top-level widgets that later tests
    // search in the one QApplication.
    ui.CloseModeless(dialog);
}

TEST(DeepViewsTest, ChecklistRemovesAddsAndRebuildsTheList) {
    gui::QtUi ui;
    CDeepCheckListDlg dialog(ui);
    dialog.ElementList = {
        {"http://www.example-shop.com/", "Example Shop", "", ""},
        {"http://www.example-shop.com/widgets.html", "Widgets for Every Room", "",
         "Tue, 01 Dec 2026 10:00:00 GMT"},
        {"http://www.example-shop.com/about.html", "About Us", "", ""},
        {"http://www.example-shop.com/gadgets.html", "Gadgets & Gizmos", "", ""},
        {"http://www.example-shop.com/contact.html", "Contact", "", ""},
        {"http://www.example-shop.com/news.html", "News from the Workshop", "", ""},
    };
    int code = RunModal(ui, dialog, [](QDialog* d) {
        // The caption carries the number of elements, here 6.
        EXPECT_EQ(QStringLiteral("Deep Submission CheckList Cataloged 6 links"), d->windowTitle());
        QListWidget* list = Find<QListWidget>(d, checklist_ctl::Pages);
        ASSERT_EQ(6, list->count());
        // Row 0 holds "About Us", not the first element added, so the rows are in title order:
        // About Us, Contact, Example Shop, Gadgets & Gizmos, News from the Workshop, Widgets for
        // Every Room.
        EXPECT_EQ(QStringLiteral("About Us ( http://www.example-shop.com/about.html )"),
                  list->item(0)->text());
        EXPECT_FALSE(Find<QPushButton>(d, checklist_ctl::RemoveAll)->isVisible());
        EXPECT_EQ(QStringLiteral("NewURL"), Find<QLabel>(d, checklist_ctl::NewUrlLabel)->text());
        Save(d, "deep-checklist.png");

        // Rows 0 and 2 are "About Us" and "Example Shop". Removing them leaves four rows.
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        Find<QPushButton>(d, checklist_ctl::RemoveSelected)->click();
        ASSERT_EQ(4, list->count());

        QTest::keyClicks(Find<QLineEdit>(d, checklist_ctl::NewUrl), "http://www.example-shop.com/faq.html");
        QTest::keyClicks(Find<QLineEdit>(d, checklist_ctl::NewTitle), "Questions");
        Find<QPushButton>(d, checklist_ctl::Add)->click();
        EXPECT_EQ(5, list->count());
        // After Add the URL box is cleared but the title box keeps "Questions".
        EXPECT_TRUE(Find<QLineEdit>(d, checklist_ctl::NewUrl)->text().isEmpty());
        EXPECT_EQ(QStringLiteral("Questions"), Find<QLineEdit>(d, checklist_ctl::NewTitle)->text());
        Find<QPushButton>(d, IDOK)->click();
    });
    EXPECT_EQ(IDOK, code);
    std::vector<std::string> titles;
    // After OK the model's list is rebuilt in the same title order. Removing two titles and adding
    // "Questions" gives the five titles below.
    for (const DeepElement& e : dialog.ElementList) titles.push_back(e.Title);
    EXPECT_EQ((std::vector<std::string>{"Contact", "Gadgets & Gizmos", "News from the Workshop", "Questions",
                                        "Widgets for Every Room"}),
              titles);
    // The widgets page sorts last, and its LastModified survives the removal, the addition and the
    // rebuild.
    EXPECT_EQ("Tue, 01 Dec 2026 10:00:00 GMT", dialog.ElementList.back().LastModified);
}

}  // namespace
}  // namespace qv
