/*
 * Binds each Qt widget to one Form control id and keeps the two in step: Register pushes the
 * Form's current flags, font and text into a new widget, widget signals write user changes into
 * the Form or forward commands to the model, and Form and list-box observers push model changes
 * back through Refresh and ApplyListEvent. The pushing_ flag marks a write that began in a widget
 * so its echo is not applied back, while signal blockers keep model-driven updates from returning
 * as edits.
 */
#include "FormBinder.h"

#include <QAbstractButton>
#include <QFont>
#include <QGroupBox>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace qv::gui {

// The explicit length converts the whole string, embedded zero bytes included, without scanning
// for a terminator.
QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

namespace {
QString CrLfToLf(const std::string& text) {
    QString q = ToQt(text);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

std::string LfToCrLf(const QString& text) {
    std::string s = FromQt(text);
    std::string out;
    out.reserve(s.size() + 16);
    for (char c : s) {
        // Each \n gains a \r before it, the inverse of CrLfToLf: "a\nb" becomes "a\r\nb".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Shows the list box's whole selection with one call: selecting item by item
// costs time in proportion to the square of the selected entries.
void ShowSelection(QListWidget* list, const ListBox& box) {
    QItemSelection selection;
    const int rows = std::min(list->count(), box.Count());
    for (int i = 0; i < rows; ++i) {
        if (!box.IsSelected(i)) continue;
        // Grows a run of consecutive selected rows: with rows 2, 3, 4 and 7 selected this adds the
        // ranges 2–4 and 7–7, two ranges instead of four items.
        int end = i;
        while (end + 1 < rows && box.IsSelected(end + 1)) ++end;
        selection.select(list->model()->index(i, 0), list->model()->index(end, 0));
        i = end;
    }
    // ClearAndSelect drops whatever the widget had selected before, so rows unselected in the box
    // end up unselected here.
    list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ApplyFont(QWidget* widget, const FontSpec* spec) {
    // No spec leaves the widget's font untouched; an empty family or a height of zero or less
    // keeps the current family or size.
    if (!spec) return;
    QFont font = widget->font();
    if (!spec->family.empty()) font.setFamily(ToQt(spec->family));
    if (spec->height > 0) font.setPixelSize(spec->height);
    // Only two weights exist here: 700 and above is bold, so 600 shows as normal.
    font.setWeight(spec->weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setItalic(spec->italic);
    widget->setFont(font);
}
}  // namespace

FormBinder::FormBinder(DialogModel& model, QObject* parent) : QObject(parent), model_(model) {
    // The token is kept so the destructor can detach this observer; the model's Form must
    // therefore outlive the binder.
    formToken_ = model_.GetForm().AddObserver([this](int id, Form::Change change) { Refresh(id, change); });
}

FormBinder::~FormBinder() {
    Form& form = model_.GetForm();
    form.RemoveObserver(formToken_);
    // Each list observer added in BindList is detached too, since its callback captures this
    // binder.
    for (auto& [id, token] : listTokens_) form.List(id).RemoveObserver(token);
}

QWidget* FormBinder::Widget(int id) const {
    auto it = bindings_.find(id);
    // QPointer yields null once the widget has been deleted, so a stale id returns nullptr.
    return it == bindings_.end() ? nullptr : it->second.widget.data();
}

void FormBinder::Register(QWidget* widget, int id, Binding::Type type) {
    bindings_[id] = Binding{widget, type};
    // An unnamed widget is named after its id, e.g. id 42 becomes "ctl_42".
    if (widget->objectName().isEmpty()) widget->setObjectName(QStringLiteral("ctl_%1").arg(id));
    const Form& form = model_.GetForm();
    widget->setEnabled(form.Enabled(id));
    if (!form.Visible(id)) widget->setVisible(false);
    ApplyFont(widget, form.Font(id));
    RefreshText(id, bindings_[id]);
}

void FormBinder::BindLabel(QLabel* label, int id) { Register(label, id, Binding::Type::Label); }

void FormBinder::BindEdit(QLineEdit* edit, int id) {
    Register(edit, id, Binding::Type::Edit);
    // textEdited fires only for user typing, not for setText, so the model's own writes are not
    // sent back.
    connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        // While pushing_ is set, Refresh skips the Form's Text notification, so the echo of this
        // write is not applied to the widget being typed in.
        pushing_ = true;
        model_.GetForm().SetText(id, FromQt(text));
        pushing_ = false;
    });
}

void FormBinder::BindMultiLine(QPlainTextEdit* edit, int id) {
    Register(edit, id, Binding::Type::MultiLine);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, id, edit] {
        pushing_ = true;
        model_.GetForm().SetText(id, LfToCrLf(edit->toPlainText()));
        pushing_ = false;
    });
}

void FormBinder::BindList(QListWidget* list, int id) {
    Register(list, id, Binding::Type::List);
    ListBox& box = model_.GetForm().List(id);
    list->setSelectionMode(box.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    RebuildList(id, list);
    listTokens_[id] = box.AddObserver([this, id, list](const ListEvent& e) { ApplyListEvent(id, list, e); });
    connect(list, &QListWidget::itemSelectionChanged, this, [this, id, list] {
        if (pushing_) return;
        ListBox& lb = model_.GetForm().List(id);
        pushing_ = true;
        // Only rows whose state differs are set, batched between BeginUpdate and EndUpdate;
        // pushing_ makes ApplyListEvent ignore the resulting selection and reset events.
        lb.BeginUpdate();
        for (int row = 0; row < list->count() && row < lb.Count(); ++row) {
            bool sel = list->item(row)->isSelected();
            if (lb.IsSelected(row) != sel) lb.SetSelected(row, sel);
        }
        lb.EndUpdate();
        pushing_ = false;
        // The model is told after pushing_ is cleared, so list changes it makes in response do
        // reach the widget.
        model_.OnSelectionChange(id);
    });
    // The focus line is the one "Remove" and the like act on.
    connect(list, &QListWidget::currentRowChanged, this, [this, id](int row) {
        if (pushing_) return;
        pushing_ = true;
        model_.GetForm().List(id).SetFocus(row);
        pushing_ = false;
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, id](QListWidgetItem*) {
        model_.OnDoubleClick(id);
        emit CommandHandled(id);
    });
}

void FormBinder::BindButton(QAbstractButton* button, int id) {
    Register(button, id, Binding::Type::Button);
    connect(button, &QAbstractButton::clicked, this, [this, id] { SendCommand(id); });
}

void FormBinder::BindCheck(QAbstractButton* button, int id) {
    // Checkable must be set before Register, since setChecked in RefreshText has no effect on a
    // button that is not checkable.
    button->setCheckable(true);
    Register(button, id, Binding::Type::Check);
    connect(button, &QAbstractButton::clicked, this, [this, id](bool checked) {
        pushing_ = true;
        // The new state is in the Form before OnCommand runs, so the command sees it.
        model_.GetForm().SetChecked(id, checked);
        pushing_ = false;
        SendCommand(id);
    });
}

void FormBinder::BindGroup(QGroupBox* group, int id) { Register(group, id, Binding::Type::Group); }

void FormBinder::BindPicture(QLabel* label, int id) { Register(label, id, Binding::Type::Picture); }

void FormBinder::BindFlags(QWidget* widget, int id) { Register(widget, id, Binding::Type::Flags); }

void FormBinder::SendCommand(int id) {
    model_.OnCommand(id);
    // Emitted after OnCommand returns, so listeners can see whether the model ended.
    emit CommandHandled(id);
}

void FormBinder::Refresh(int id, Form::Change change) {
    if (change == Form::Change::Caption) {
        emit CaptionChanged(ToQt(model_.GetForm().Caption()));
        return;
    }
    auto it = bindings_.find(id);
    if (it == bindings_.end() || !it->second.widget) return;
    QWidget* w = it->second.widget;
    const Form& form = model_.GetForm();
    switch (change) {
        case Form::Change::Visible: w->setVisible(form.Visible(id)); break;
        case Form::Change::Enabled: w->setEnabled(form.Enabled(id)); break;
        case Form::Change::Font: ApplyFont(w, form.Font(id)); break;
        case Form::Change::Text:
        case Form::Change::Checked:
            // Skipped for a change that came from the widget itself, which already shows that
            // value.
            if (!pushing_) RefreshText(id, it->second);
            break;
        default: break;
    }
}

void FormBinder::RefreshText(int id, const Binding& binding) {
    QWidget* w = binding.widget;
    if (!w) return;
    const Form& form = model_.GetForm();
    // Blocks the widget's signals while its value is set, so this model-driven update is not
    // written back into the Form.
    QSignalBlocker block(w);
    switch (binding.type) {
        case Binding::Type::Label: static_cast<QLabel*>(w)->setText(ToQt(form.Text(id))); break;
        case Binding::Type::Edit: {
            auto* edit = static_cast<QLineEdit*>(w);
            QString text = ToQt(form.Text(id));
            if (edit->text() != text) edit->setText(text);
            break;
        }
        case Binding::Type::MultiLine: {
            auto* edit = static_cast<QPlainTextEdit*>(w);
            QString text = CrLfToLf(form.Text(id));
            if (edit->toPlainText() != text) edit->setPlainText(text);
            break;
        }
        case Binding::Type::Button: static_cast<QAbstractButton*>(w)->setText(ToQt(form.Text(id))); break;
        case Binding::Type::Check: {
            auto* button = static_cast<QAbstractButton*>(w);
            button->setText(ToQt(form.Text(id)));
            button->setChecked(form.Checked(id));
            break;
        }
        case Binding::Type::Group: static_cast<QGroupBox*>(w)->setTitle(ToQt(form.Text(id))); break;
        case Binding::Type::Picture: {
            // The text is loaded as an image file path; a missing or unreadable file gives a null
            // pixmap, which clears the label.
            QPixmap pixmap(ToQt(form.Text(id)));
            static_cast<QLabel*>(w)->setPixmap(pixmap);
            break;
        }
        default: break;
    }
}

void FormBinder::RebuildList(int id, QListWidget* list) {
    ListBox& box = model_.GetForm().List(id);
    QSignalBlocker block(list);
    // Repainting is suspended while the list is cleared and refilled item by item, and blocked
    // signals keep the refill from reporting selection changes.
    list->setUpdatesEnabled(false);
    list->clear();
    for (int i = 0; i < box.Count(); ++i) list->addItem(ToQt(box.Text(i)));
    ShowSelection(list, box);
    list->setUpdatesEnabled(true);
}

void FormBinder::ApplyListEvent(int id, QListWidget* list, const ListEvent& e) {
    if (pushing_ && e.kind == ListEvent::Kind::Selection) return;
    ListBox& box = model_.GetForm().List(id);
    QSignalBlocker block(list);
    switch (e.kind) {
        case ListEvent::Kind::Inserted: list->insertItem(e.index, ToQt(box.Text(e.index))); break;
        case ListEvent::Kind::Deleted: delete list->takeItem(e.index); break;
        case ListEvent::Kind::Cleared: list->clear(); break;
        case ListEvent::Kind::Selection:
            // A valid index updates one row; any other index, such as -1, resynchronises the whole
            // selection.
            if (e.index >= 0 && e.index < list->count()) {
                list->item(e.index)->setSelected(box.IsSelected(e.index));
            } else {
                ShowSelection(list, box);
            }
            break;
        case ListEvent::Kind::Focus:
            if (e.index >= 0 && e.index < list->count()) list->setCurrentRow(e.index, QItemSelectionModel::NoUpdate);
            break;
        case ListEvent::Kind::Reset:
            // A reset during a widget write is not rebuilt, so the list the user is working in is
            // not cleared under them.
            if (pushing_) break;
            RebuildList(id, list);
            break;
    }
}

}  // namespace qv::gui
