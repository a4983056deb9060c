#pragma once
// The question the request builder asks when it cannot settle a site's
// category: the site's categories in a sorted list; the user picks one,
// removes the site from the submission, or cancels the submission.
#include <functional>
#include <string>
#include <vector>

#include "ui/DialogModel.h"

namespace qv {

// Control ids of the dialog (layout 147).
namespace cmc {
constexpr int CategoryList = 1216;
constexpr int CancelSubmission = 1042;
constexpr int RemoveSite = 1013;
constexpr int Help = 57670;  // the standard help command
}  // namespace cmc

// The heading of the user guide's section on categories and this chooser.
inline constexpr const char* kCategoriesHelpSection = "Categories";

class CCategoryMatchDlg : public DialogModel {
public:
    // Why the dialog ended with Cancel.
    static constexpr int kCancelSubmission = 10;
    static constexpr int kRemoveSite = 11;

    CCategoryMatchDlg();
    std::string Kind() const override { return "CCategoryMatchDlg"; }

    // Set by the caller: the site's name. After OK it holds the chosen
    // category, or "NULL" when none was selected; after Cancel it is unchanged.
    std::string SiteName;
    // Set by the caller: the site's categories in file order.
    std::vector<std::string> Choices;
    // After Cancel: kCancelSubmission or kRemoveSite; 0 after OK.
    int CancelCode = 0;
    // Set by the caller: what HELP! does (nothing when empty).
    std::function<void()> OnHelp;

    void OnInitDialog() override;
    // IDOK (Enter), IDCANCEL (Escape, the close box), the two buttons and HELP!.
    void OnCommand(int id) override;
    // A double-click on a category is OK.
    void OnDoubleClick(int listId) override;

    ListBox& Categories() { return GetForm().List(cmc::CategoryList, true, ListBox::Selection::Single); }

private:
    void OnOK();
};

}  // namespace qv
