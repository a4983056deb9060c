#pragma once
// The main window's model: its Form, the message catalogue, the page change
// and the dispatch of every button to the operation that owns it.
#include <string>

#include "app/MainWindowLayout.h"
#include "ui/DialogModel.h"

namespace qv {

struct Program;

// Sets the window's template texts, list boxes, caption and status field.
void InitMainWindowForm(Form& form);

// Reads messages.cat: lines 1..45 replace control texts, lines 46..52 name the
// seven tab pages (a missing line gives an empty caption). Without the file no
// page is created and nothing is replaced; returns false then.
bool LoadMessageCatalogue(Form& form, const std::string& path);

// Shows the controls of `page` and hides those of every other page; the
// controls outside the pages are not touched.
void ShowPage(Form& form, int page);

// The status field shows RunState.
void SetRunState(Program& program, const std::string& state);

class CMainWindowDlg : public DialogModel {
public:
    explicit CMainWindowDlg(Program& program);
    std::string Kind() const override { return "CMainWindowDlg"; }

    void OnCommand(int id) override;
    void OnDoubleClick(int listId) override;
    void OnSelectionChange(int listId) override;
    // The tab control's page change.
    void OnPageChange(int page);

private:
    Program& program_;
    bool busy_ = false;  // a run or a profile save is under way
};

}  // namespace qv
