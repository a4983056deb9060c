#pragma once
// The checklist of a deep run: the pages found, sorted by their lines
// "Title ( URL )"; the user removes some, adds others (their titles
// retrieved when none is typed), and OK rebuilds the list of pages to submit.
#include <map>
#include <string>
#include <vector>

#include "deep/DeepElement.h"
#include "ui/DialogModel.h"

namespace qv {

class Ui;

namespace checklist_ctl {
constexpr int Pages = 1216;
constexpr int RemoveSelected = 1013;
constexpr int NewUrl = 1121;
constexpr int NewUrlLabel = 1123;
constexpr int NewTitle = 1119;
constexpr int NewTitleLabel = 1125;
constexpr int Add = 1117;
constexpr int RemoveAll = 1037;  // hidden
constexpr int SaveSitemap = 1218;
constexpr int SitemapLine = 1219;  // "Sitemap: <URL>" once a sitemap was saved
constexpr int Ok = IDOK;
}  // namespace checklist_ctl

class CDeepCheckListDlg : public DialogModel {
public:
    // `ui` lets the window breathe while "Add" retrieves a title.
    explicit CDeepCheckListDlg(Ui& ui);
    std::string Kind() const override { return "CDeepCheckListDlg"; }

    // In: the pages found; after OK: the pages to submit, in list order.
    std::vector<DeepElement> ElementList;
    // The site's URL: the sitemap's files are meant for its root.
    std::string SiteUrl;

    void OnInitDialog() override;
    void OnCommand(int id) override;

    ListBox& Pages() { return GetForm().List(checklist_ctl::Pages, true, ListBox::Selection::Multiple); }

private:
    void OnRemoveSelected();
    void OnAdd();
    void OnOK();
    void OnSaveSitemap();
    // The pages the list shows now, each with its Last-Modified answer.
    std::vector<DeepElement> ListedPages();
    // The title of `url` as the title retrieval finds it, or empty.
    std::string RetrieveTitleOf(const std::string& url);
    // Adds a line unless one beginning with it is listed (case ignored).
    void AddLine(const std::string& line);

    Ui& ui_;
    std::string caption_;
    std::map<std::string, std::string> lastModified_;
    bool retrieving_ = false;
};

}  // namespace qv
