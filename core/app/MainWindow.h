#pragma once
// The main window's model: its Form, the message catalogue, the page change
// and the dispatch of every button to the operation that owns it.
#include <string>

#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "ui/DialogModel.h"

namespace qv {

struct Application;

// Reads messages.cat: lines 1..45 replace control texts, lines 46..52 name the
// seven tab pages (a missing line gives an empty caption). Without the file no
// page is created and nothing is replaced; returns false then.
bool LoadMessageCatalogue(Form& form, const std::string& path);

class CMainWindowDlg : public DialogModel {
public:
    explicit CMainWindowDlg(Application& program);
    std::string Kind() const override { return "CMainWindowDlg"; }

    void OnCommand(int id) override;
    void OnDoubleClick(int listId) override;
    void OnSelectionChange(int listId) override;
    // The tab control's page change.
    void OnPageChange(int page);

private:
    void OnDeepSubmissionToggle();

    Application& program_;
    bool busy_ = false;  // a run or a profile save is under way
};

}  // namespace qv
