#pragma once
// Keeps Qt widgets and a core Form in step: a Form change shows at once, an
// edit in a widget goes straight into the Form, and clicks, double-clicks and
// selection changes are forwarded to the dialog model. No rule lives here.
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <string>

#include "ui/DialogModel.h"

class QWidget;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QListWidget;
class QAbstractButton;
class QGroupBox;

namespace qv::gui {

QString ToQt(const std::string& text);
std::string FromQt(const QString& text);

class FormBinder : public QObject {
    Q_OBJECT
public:
    explicit FormBinder(DialogModel& model, QObject* parent = nullptr);
    ~FormBinder() override;

    void BindLabel(QLabel* label, int id);
    void BindEdit(QLineEdit* edit, int id);
    // Multi-line text: the Form keeps CR LF line ends, the widget LF.
    void BindMultiLine(QPlainTextEdit* edit, int id);
    void BindList(QListWidget* list, int id);
    // A push button sends its id to OnCommand when clicked.
    void BindButton(QAbstractButton* button, int id);
    // A check box or a toggle: its state is the Form's checked flag, and a
    // click also goes to OnCommand.
    void BindCheck(QAbstractButton* button, int id);
    void BindGroup(QGroupBox* group, int id);
    // A picture: the Form's text is the image file.
    void BindPicture(QLabel* label, int id);
    // Only the enabled and visible flags.
    void BindFlags(QWidget* widget, int id);

    QWidget* Widget(int id) const;
    DialogModel& Model() { return model_; }

signals:
    // After a command has been handled: a view may close when the model ended.
    void CommandHandled(int id);
    void CaptionChanged(const QString& caption);

private:
    struct Binding {
        QPointer<QWidget> widget;
        enum class Type { Label, Edit, MultiLine, List, Button, Check, Group, Picture, Flags } type;
    };
    void Register(QWidget* widget, int id, Binding::Type type);
    void Refresh(int id, Form::Change change);
    void RefreshText(int id, const Binding& binding);
    void RebuildList(int id, QListWidget* list);
    void ApplyListEvent(int id, QListWidget* list, const ListEvent& event);
    void SendCommand(int id);

    DialogModel& model_;
    std::map<int, Binding> bindings_;
    std::map<int, int> listTokens_;
    int formToken_ = 0;
    bool pushing_ = false;  // a widget edit is being written into the Form
};

}  // namespace qv::gui
