#include "logs/ErrorListDlg.h"

#include "kwcheck/BrowserLookup.h"
#include "platform/Process.h"

namespace qv {

namespace elc = error_list_ctl;

CErrorListDlg::CErrorListDlg() {
    Form& form = GetForm();
    form.SetCaption("Processing Error(s)");
    form.SetText(elc::Text, "Please select an error log from the list below.");
    form.SetText(elc::ViewSelected, "View Selected");
    form.SetText(elc::Finished, "Finished");
    form.List(elc::Logs, true, ListBox::Selection::Single);
}

void CErrorListDlg::OnInitDialog() {
    ListBox& logs = GetForm().List(elc::Logs);
    logs.BeginUpdate();
    logs.Clear();
    for (const ErrorLogEntry& entry : ErrorLogList)
        if (logs.FindPrefix(entry.Path) < 0) logs.Add(entry.Path);
    if (logs.Count() > 0) logs.SetCurrentSelection(0);
    logs.EndUpdate();
}

void CErrorListDlg::OnCommand(int id) {
    if (id != elc::ViewSelected) {
        DialogModel::OnCommand(id);
        return;
    }
    const ListBox& logs = GetForm().List(elc::Logs);
    const int selected = logs.CurrentSelection();
    if (selected < 0 || BrowserPath.empty()) return;
    // The log is the browser's one argument: blanks in a path need no quoting,
    // and as an absolute path it cannot be taken for an option.
    const std::string document = DocumentArgument(logs.Text(selected));
    if (!document.empty()) StartProcess(BrowserPath, {document});
}

}  // namespace qv
