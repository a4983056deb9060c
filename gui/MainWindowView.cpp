/*
 * Builds the main window from the main-window Form: Make looks up each control id's kind, creates
 * the matching widget and binds it through one FormBinder, and the Build methods arrange those
 * widgets into seven stacked pages, a button column and a Help menu. A tab bar mirrors the Form's
 * tab list through SyncTabs and reports page changes to the model. Commands that may end the model
 * are followed by CloseIfEnded, and closeEvent lets the model decide whether the window may go.
 */
#include "MainWindowView.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/AboutDlg.h"
#include "app/MainWindow.h"

namespace qv::gui {

// The binder is a Qt child of this window, so it is deleted with it.
MainWindowView::MainWindowView(CMainWindowDlg& model, QWidget* parent)
    : QWidget(parent), model_(model), binder_(new FormBinder(model, this)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(ToQt(model.GetForm().Caption()));
    connect(binder_, &FormBinder::CaptionChanged, this, &QWidget::setWindowTitle);
    // Every command the binder handles is followed by a check whether the model ended, which
    // closes the window.
    connect(binder_, &FormBinder::CommandHandled, this, [this] { CloseIfEnded(); });

    tabs_ = new QTabBar;
    tabs_->setObjectName(QStringLiteral("ctl_1000"));
    tabs_->setExpanding(false);
    tabs_->setDrawBase(false);
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("pages"));
    // Page order is the tab order: SyncTabs shows page i for tab i, so with index 0 the welcome
    // page, selection 3 shows the keywords page.
    pages_->addWidget(BuildWelcomePage());
    pages_->addWidget(BuildPersonalPage());
    pages_->addWidget(BuildContactPage());
    pages_->addWidget(BuildKeywordsPage());
    pages_->addWidget(BuildSitesPage());
    pages_->addWidget(BuildCategoriesPage());
    pages_->addWidget(BuildKeywordCheckPage());

    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("pageFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(12, 12, 12, 12);
    frameLayout->addWidget(pages_);

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(tabs_);
    left->addWidget(frame, 1);

    auto* root = new QHBoxLayout(this);
    root->setMenuBar(BuildMenuBar());
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(12);
    root->addLayout(left, 1);
    root->addWidget(BuildButtonColumn());

    ListBox& tabList = model.GetForm().List(ctl::Tabs, false, ListBox::Selection::Single);
    // Any event on the tab list, whatever its kind, rebuilds the tab bar through SyncTabs.
    tabsToken_ = tabList.AddObserver([this](const ListEvent&) { SyncTabs(); });
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // Qt reports -1 when the bar loses its last tab, and that is not passed on; SyncTabs
        // blocks this signal, so only changes the user makes reach OnPageChange.
        if (index >= 0) model_.OnPageChange(index);
    });
    SyncTabs();
    resize(880, 600);
    setMinimumSize(780, 540);
}

void MainWindowView::SyncTabs() {
    ListBox& tabList = model_.GetForm().List(ctl::Tabs, false, ListBox::Selection::Single);
    // Blocked signals keep the index changes below from being reported as user page changes.
    // Surplus tabs are removed from the end first: with five tabs and a list of three, tabs 4 and
    // 3 go.
    QSignalBlocker block(tabs_);
    while (tabs_->count() > tabList.Count()) tabs_->removeTab(tabs_->count() - 1);
    for (int i = 0; i < tabList.Count(); ++i) {
        // Tab captions carry no keyboard mnemonics: "&" is shown as it stands.
        QString caption = ToQt(tabList.Text(i)).replace(QStringLiteral("&"), QStringLiteral("&&"));
        // Existing tabs are relabelled and missing ones appended, so tabs are reused rather than
        // recreated.
        if (i < tabs_->count())
            tabs_->setTabText(i, caption);
        else
            tabs_->addTab(caption);
    }
    // An empty tab list hides the bar.
    tabs_->setVisible(tabList.Count() > 0);
    // With no selection the first page is shown; an index past the last page also falls back to
    // the first page.
    int page = tabList.CurrentSelection();
    if (page < 0) page = 0;
    if (page < tabs_->count()) tabs_->setCurrentIndex(page);
    pages_->setCurrentIndex(page < pages_->count() ? page : 0);
}

QWidget* MainWindowView::Make(int id) {
    // Returns null for an id with no control info; the Build methods use the result directly, so
    // every id they pass must be listed.
    const ControlInfo* info = FindMainWindowControl(id);
    if (!info) return nullptr;
    switch (info->kind) {
        case ControlKind::Label: {
            auto* w = new QLabel;
            binder_->BindLabel(w, id);
            return w;
        }
        case ControlKind::Edit: {
            auto* w = new QLineEdit;
            binder_->BindEdit(w, id);
            return w;
        }
        case ControlKind::MultiLineEdit: {
            auto* w = new QPlainTextEdit;
            w->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            binder_->BindMultiLine(w, id);
            return w;
        }
        case ControlKind::List:
        // Both list kinds make the same widget; BindList picks single or extended selection from
        // the list box.
        case ControlKind::MultiList: {
            auto* w = new QListWidget;
            // Uniform item sizes let the list skip measuring each row, which pays off for long
            // lists.
            w->setUniformItemSizes(true);
            binder_->BindList(w, id);
            return w;
        }
        case ControlKind::Button: {
            auto* w = new QPushButton;
            w->setAutoDefault(false);
            binder_->BindButton(w, id);
            return w;
        }
        case ControlKind::CheckBox: {
            auto* w = new QCheckBox;
            binder_->BindCheck(w, id);
            return w;
        }
        case ControlKind::Toggle: {
            // A toggle is a push button made checkable by BindCheck, so it stays down while its
            // Form flag is set.
            auto* w = new QPushButton;
            w->setAutoDefault(false);
            binder_->BindCheck(w, id);
            return w;
        }
        case ControlKind::GroupFrame: {
            auto* w = new QGroupBox;
            binder_->BindGroup(w, id);
            return w;
        }
        case ControlKind::Picture: {
            auto* w = new QLabel;
            w->setAlignment(Qt::AlignCenter);
            binder_->BindPicture(w, id);
            return w;
        }
        case ControlKind::StatusField: {
            // A status field is a display-only line edit: read-only, never focused, centred, and
            // filled from the Form by BindEdit.
            auto* w = new QLineEdit;
            w->setReadOnly(true);
            w->setFocusPolicy(Qt::NoFocus);
            w->setAlignment(Qt::AlignCenter);
            binder_->BindEdit(w, id);
            return w;
        }
    }
    return nullptr;
}

QWidget* MainWindowView::BuildWelcomePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Stretch 1 above and 2 below places the welcome block above the vertical centre.
    layout->addStretch(1);
    layout->addWidget(Make(ctl::Picture), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    for (int id :
         {ctl::ProductLine, ctl::ProgramDateText, ctl::BrandingLine3, ctl::BrandingLine2, ctl::EmptyLine}) {
        // The cast holds only because each of these ids is a label control.
        auto* label = static_cast<QLabel*>(Make(id));
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addStretch(2);
    return page;
}

namespace {
// A group frame holding a form of label/field rows.
QGridLayout* GridIn(QWidget* group) {
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    return grid;
}
}  // namespace

QWidget* MainWindowView::BuildPersonalPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* personal = Make(ctl::PersonalFrame);
    auto* grid = GridIn(personal);
    const int rows[][2] = {{ctl::UserFirstNameLabel, ctl::UserFirstName},
                           {ctl::UserMiddleNameLabel, ctl::UserMiddleName},
                           {ctl::UserLastNameLabel, ctl::UserLastName},
                           {ctl::UserEMailLabel, ctl::UserEMail}};
    int r = 0;
    for (auto& row : rows) {
        grid->addWidget(Make(row[0]), r, 0);
        grid->addWidget(Make(row[1]), r, 1);
        ++r;
    }
    // Labels sit in column 0 and fields in column 1; stretching column 1 gives the fields all the
    // spare width.
    grid->setColumnStretch(1, 1);
    layout->addWidget(personal);

    auto* browser = Make(ctl::BrowserFrame);
    auto* browserLayout = new QVBoxLayout(browser);
    auto* list = Make(ctl::BrowserList);
    list->setMaximumHeight(64);
    browserLayout->addWidget(list);
    layout->addWidget(browser);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Make(ctl::SavePersonal));
    layout->addLayout(buttons);
    layout->addStretch(1);
    return page;
}

QWidget* MainWindowView::BuildContactPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* urlRow = new QHBoxLayout;
    urlRow->addWidget(Make(ctl::UrlLabel));
    urlRow->addWidget(Make(ctl::Url), 1);
    layout->addLayout(urlRow);

    auto* contact = Make(ctl::ContactFrame);
    auto* grid = GridIn(contact);
    // Two columns of label/field pairs; the street address spans both.
    auto pair = [&](int label, int field, int row, int col) {
        // Pair column col uses grid columns 2*col and 2*col+1, so col 1 places the label in column
        // 2 and the field in column 3.
        grid->addWidget(Make(label), row, col * 2);
        grid->addWidget(Make(field), row, col * 2 + 1);
    };
    pair(ctl::FirstNameLabel, ctl::FirstName, 0, 0);
    pair(ctl::LastNameLabel, ctl::LastName, 0, 1);
    pair(ctl::EMailLabel, ctl::EMail, 1, 0);
    pair(ctl::CompanyLabel, ctl::Company, 1, 1);
    grid->addWidget(Make(ctl::StreetLabel), 2, 0);
    // Street lines start at column 1 and span three columns, across both field columns and the
    // right-hand label column.
    grid->addWidget(Make(ctl::Street1), 2, 1, 1, 3);
    grid->addWidget(Make(ctl::Street2), 3, 1, 1, 3);
    pair(ctl::CityLabel, ctl::City, 4, 0);
    pair(ctl::StateLabel, ctl::State, 4, 1);
    pair(ctl::ProvinceLabel, ctl::Province, 5, 0);
    pair(ctl::PostalCodeLabel, ctl::PostalCode, 5, 1);
    pair(ctl::PhoneLabel, ctl::Phone, 6, 0);
    pair(ctl::FaxLabel, ctl::Fax, 6, 1);
    // Only the field columns 1 and 3 stretch, so labels keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(contact);

    auto* indexNow = Make(ctl::IndexNowFrame);
    auto* keyGrid = GridIn(indexNow);
    keyGrid->addWidget(Make(ctl::IndexNowKeyLabel), 0, 0);
    keyGrid->addWidget(Make(ctl::IndexNowKey), 0, 1);
    keyGrid->addWidget(Make(ctl::IndexNowGenerate), 0, 2);
    keyGrid->addWidget(Make(ctl::IndexNowKeyLocationLabel), 1, 0);
    keyGrid->addWidget(Make(ctl::IndexNowKeyLocation), 1, 1);
    auto* keyButtons = new QHBoxLayout;
    keyButtons->setSpacing(8);
    keyButtons->addStretch(1);
    keyButtons->addWidget(Make(ctl::IndexNowSaveKeyFile));
    keyButtons->addWidget(Make(ctl::IndexNowCheckKeyFile));
    // The key-file buttons sit in row 2 across all three columns, pushed right by the stretch.
    keyGrid->addLayout(keyButtons, 2, 0, 1, 3);
    keyGrid->setColumnStretch(1, 1);
    layout->addWidget(indexNow);
    layout->addStretch(1);
    return page;
}

QWidget* MainWindowView::BuildKeywordsPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    form->addRow(Make(ctl::TitleLabel), Make(ctl::Title));
    auto* description = Make(ctl::Description);
    description->setMinimumHeight(70);
    description->setMaximumHeight(110);
    form->addRow(Make(ctl::DescriptionLabel), description);
    layout->addLayout(form);

    auto* keywords = Make(ctl::KeywordsFrame);
    auto* grid = GridIn(keywords);
    // Sixteen keyword edits fill a 4 by 4 grid row by row: i = 5 lands in row 1, column 1 with
    // placeholder "6".
    for (int i = 0; i < 16; ++i) {
        auto* edit = static_cast<QLineEdit*>(Make(ctl::Keywords[static_cast<size_t>(i)]));
        edit->setPlaceholderText(QStringLiteral("%1").arg(i + 1));
        grid->addWidget(edit, i / 4, i % 4);
    }
    layout->addWidget(keywords);

    auto* note = Make(ctl::NoteFrame);
    auto* noteLayout = new QVBoxLayout(note);
    auto* noteText = static_cast<QLabel*>(Make(ctl::NoteText));
    noteText->setWordWrap(true);
    noteLayout->addWidget(noteText);
    layout->addWidget(note);
    layout->addStretch(1);
    return page;
}

QWidget* MainWindowView::BuildSitesPage() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(Make(ctl::AvailableSites), 1);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    // The four transfer buttons sit between the available and chosen lists, centred vertically by
    // the stretches around them.
    for (int id : {ctl::AddSelected, ctl::AddAll, ctl::RemoveSelected, ctl::RemoveAll}) {
        auto* b = Make(id);
        b->setMinimumWidth(130);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(Make(ctl::ChosenSites), 1);
    return page;
}

QWidget* MainWindowView::BuildCategoriesPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Make(ctl::SmartMatch));
    auto* lists = new QHBoxLayout;
    lists->addWidget(Make(ctl::CategorySites), 1);
    lists->addWidget(Make(ctl::Categories), 1);
    layout->addLayout(lists, 1);
    auto* adultRow = new QHBoxLayout;
    auto* note = static_cast<QLabel*>(Make(ctl::AdultNote));
    note->setWordWrap(true);
    adultRow->addWidget(note, 1);
    adultRow->addWidget(Make(ctl::Adult));
    layout->addLayout(adultRow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Make(ctl::LoadProfile));
    buttons->addWidget(Make(ctl::SaveProfile));
    buttons->addStretch(1);
    // The cast relies on BuildAndGo being made as a push button; its bold font and the stretch
    // before it set it apart at the right end of the row.
    auto* go = static_cast<QPushButton*>(Make(ctl::BuildAndGo));
    go->setMinimumWidth(140);
    QFont bold = go->font();
    bold.setBold(true);
    go->setFont(bold);
    buttons->addWidget(go);
    layout->addLayout(buttons);
    return page;
}

QWidget* MainWindowView::BuildKeywordCheckPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(Make(ctl::KeywordCheckLabel));
    row->addWidget(Make(ctl::KeywordCheckField), 1);
    row->addWidget(Make(ctl::Check));
    layout->addLayout(row);
    layout->addWidget(Make(ctl::KeywordCheckSites), 1);
    return page;
}

QWidget* MainWindowView::BuildButtonColumn() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("buttonColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Make(ctl::Exit));
    layout->addWidget(Make(ctl::Help));
    layout->addSpacing(12);
    auto* tools = Make(ctl::ToolsFrame);
    auto* toolsLayout = new QVBoxLayout(tools);
    for (int id : {ctl::DeepSubmission, ctl::Optimize, ctl::BatchSubmission})
        toolsLayout->addWidget(Make(id));
    layout->addWidget(tools);
    layout->addWidget(Make(ctl::Configure));
    layout->addStretch(1);
    auto* status = Make(ctl::Status);
    status->setMinimumWidth(140);
    layout->addWidget(status);
    // The column has a fixed 170-pixel width, so extra window width goes to the pages; the status
    // field's 140-pixel minimum fits inside it.
    column->setFixedWidth(170);
    return column;
}

QMenuBar* MainWindowView::BuildMenuBar() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* guide = help->addAction(QStringLiteral("User Guide"));
    guide->setObjectName(QStringLiteral("userGuideAction"));
    // HelpContents is the platform's standard help key sequence.
    guide->setShortcut(QKeySequence::HelpContents);
    // The guide entry calls the model directly rather than through the binder, so no
    // CommandHandled follows and the window is not checked for closing.
    connect(guide, &QAction::triggered, this, [this] { model_.OnCommand(ctl::Help); });
    help->addSeparator();
    // The entry's text ("About: " + the product) is the model's; it is read
    // each time the menu opens because the branding arrives after start-up.
    about_ = help->addAction(QString());
    about_->setObjectName(QStringLiteral("aboutAction"));
    auto syncAbout = [this] {
        QString text = ToQt(model_.GetForm().Text(kAboutCommand));
        about_->setText(text.replace(QStringLiteral("&"), QStringLiteral("&&")));
        // An empty text hides the entry; the doubled "&" shows literally, e.g. "A&B" becomes
        // "A&&B", which the menu displays as "A&B".
        about_->setVisible(!text.isEmpty());
    };
    syncAbout();
    connect(help, &QMenu::aboutToShow, this, syncAbout);
    connect(about_, &QAction::triggered, this, [this] {
        model_.OnCommand(kAboutCommand);
        // This action also bypasses the binder, so it checks for the end of the model itself.
        CloseIfEnded();
    });
    return bar;
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    // A close from the title bar or the system is routed to the model as Exit; if the model still
    // has not ended, the close is refused and the window stays.
    if (!model_.Ended()) model_.OnCommand(ctl::Exit);
    if (!model_.Ended()) {
        event->ignore();
        return;
    }
    // Windows that belong to the main window (the help) go with it.
    for (QDialog* dialog : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) dialog->hide();
    event->accept();
}

void MainWindowView::CloseIfEnded() {
    // close() runs closeEvent again, which finds the model already ended and so does not send Exit
    // a second time.
    if (model_.Ended()) close();
}

}  // namespace qv::gui
