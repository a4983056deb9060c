#pragma once
// The About box: the distributor's branding lines, its sales and information
// contacts, and the program icon. It changes nothing.
#include <string>

#include "ui/DialogModel.h"

namespace qv {

struct Program;
struct ProgramState;

// The main window's command that opens the About box (its menu entry).
constexpr int kAboutCommand = 16;

namespace about_ctl {
constexpr int Dismiss = IDOK;
constexpr int Line1 = 1038;
constexpr int Line3 = 1041;
constexpr int Line2 = 1039;
constexpr int Sales = 1003;
constexpr int Information = 1001;
constexpr int Icon = 1008;  // text: the icon file
}  // namespace about_ctl

// "About: " followed by branding line 1.
std::string AboutMenuText(const ProgramState& state);
// Puts the About entry (command 16) into the main window's menu.
void AddAboutMenuItem(Program& program);

class CAboutDlg : public DialogModel {
public:
    // Takes the branding lines and the icon beside the program.
    explicit CAboutDlg(const ProgramState& state);
    std::string Kind() const override { return "CAboutDlg"; }
};

void ShowAboutBox(Program& program);

}  // namespace qv
