#pragma once
// The user guide and the window that shows it. "&Help" opens it beside the
// main window (it does not block), and it closes with the main window.
#include <string>

#include "ui/DialogModel.h"

namespace qv {

struct Program;
class Ui;

namespace help_ctl {
constexpr int Guide = 1300;    // text: the guide in Markdown
constexpr int Section = 1301;  // text: the heading the window opens at; empty for the top
constexpr int Close = IDCANCEL;
}  // namespace help_ctl

// The guide, written in Markdown (headings, lists, code spans).
const std::string& UserGuideText();

class CHelpDlg : public DialogModel {
public:
    CHelpDlg();
    std::string Kind() const override { return "CHelpDlg"; }
    // Only Close (and the window's close box) ends it.
    void OnCommand(int id) override;
};

// Shows the help window of this process, bringing it back when it is open
// already or was closed; at the section of that heading when one is given.
void OpenHelpWindow(Ui& ui, const std::string& section = std::string());
void OpenHelpWindow(Program& program);
void CloseHelpWindow(Ui& ui);

}  // namespace qv
