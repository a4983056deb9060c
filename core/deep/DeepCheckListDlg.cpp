/*
 * Runs the checklist window of a deep run. OnInitDialog fills the list from ElementList with one
 * "Title ( URL )" line per page and remembers each page's Last-Modified value by URL. The commands
 * then remove selected lines, add a typed page, or save a sitemap. When no title is typed, Add
 * retrieves one on a background TitleJob while the window keeps pumping messages. ListedPages
 * turns the lines back into pages and reattaches the remembered Last-Modified values, and OK
 * stores them in ElementList before closing. The retrieving_ flag holds off every command while a
 * retrieval runs.
 */
#include "deep/DeepCheckListDlg.h"

#include "deep/CrawlJob.h"
#include "deep/Sitemap.h"
#include "platform/WakeSignal.h"
#include "ui/Ui.h"

namespace qv {

namespace clc = checklist_ctl;

namespace {
constexpr const char* kCaption = "Deep Submission CheckList";
// One press of "Remove Selected" deletes at most this many of the selected lines; the rest stay
// listed.
constexpr int kMaxRemoved = 5000;
}  // namespace

CDeepCheckListDlg::CDeepCheckListDlg(Ui& ui) : ui_(ui) {
    Form& form = GetForm();
    form.SetCaption(kCaption);
    form.List(clc::Pages, true, ListBox::Selection::Multiple);
    form.SetText(clc::RemoveSelected, "Remove Selected");
    form.SetText(clc::NewUrlLabel, "NewURL");
    form.SetText(clc::NewTitleLabel, "Title");
    form.SetText(clc::Add, "Add");
    form.SetText(clc::Ok, "OK");
    form.SetText(clc::RemoveAll, "RemoveAll");
    form.SetText(clc::SaveSitemap, "Save Sitemap...");
    form.SetText(clc::SitemapLine, "");
}

void CDeepCheckListDlg::AddLine(const std::string& line) {
    ListBox& pages = Pages();
    // A negative result means no listed line begins with `line`, so a page whose line is already
    // shown is not listed twice.
    if (pages.FindPrefix(line) < 0) pages.Add(line);
}

void CDeepCheckListDlg::OnInitDialog() {
    Form& form = GetForm();
    form.SetVisible(clc::RemoveAll, false);
    ListBox& pages = Pages();
    pages.BeginUpdate();
    pages.Clear();
    // Cleared so that values from an earlier showing of the window do not carry over to pages no
    // longer listed.
    lastModified_.clear();
    for (const DeepElement& element : ElementList) {
        AddLine(CheckListLine(element.Title, element.Url));
        if (!element.LastModified.empty()) lastModified_[element.Url] = element.LastModified;
    }
    pages.EndUpdate();
    // Kept so that RetrieveTitleOf can put the caption back after showing "Getting Title for ...".
    caption_ = std::string(kCaption) + " Cataloged " + std::to_string(pages.Count()) + " links";
    form.SetCaption(caption_);
}

void CDeepCheckListDlg::OnCommand(int id) {
    // While "Add" retrieves a title the window stays live, but a second
    // command would run inside the first one.
    if (retrieving_) return;
    switch (id) {
        case clc::RemoveSelected: OnRemoveSelected(); break;
        case clc::Add: OnAdd(); break;
        case clc::Ok: OnOK(); break;
        case clc::SaveSitemap: OnSaveSitemap(); break;
        default: DialogModel::OnCommand(id); break;
    }
}

void CDeepCheckListDlg::OnRemoveSelected() {
    ListBox& pages = Pages();
    std::vector<int> selected = pages.SelectedIndices();
    if (selected.size() > static_cast<std::size_t>(kMaxRemoved)) selected.resize(kMaxRemoved);
    pages.BeginUpdate();
    // Deleting from the end of the selection backwards leaves each index still to be deleted on
    // its line, provided the indices come in ascending order; deleting upwards would shift the
    // later lines up by one.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) pages.Delete(*it);
    pages.EndUpdate();
}

std::string CDeepCheckListDlg::RetrieveTitleOf(const std::string& url) {
    GetForm().SetCaption("Getting Title for " + url);
    // Set before the first pump, so that any command delivered while messages are pumped is
    // dropped by OnCommand.
    retrieving_ = true;
    ui_.PumpMessages();
    WakeSignal wake;
    TitleJob job;
    job.Url = url;
    job.Wake = &wake;
    // The generation is read before the job starts, so a Notify that comes before WaitFor still
    // ends the wait; each wait lasts at most 20 ms, so the window is pumped even without a signal.
    uint64_t seen = wake.Generation();
    StartTitleRetrieval(job);
    while (!job.Done) {
        ui_.PumpMessages();
        wake.WaitFor(seen, 20);
        seen = wake.Generation();
    }
    // Joined only after Done: the job may still be telling `wake`, which lives in this frame.
    job.Thread.Join();
    retrieving_ = false;
    GetForm().SetCaption(caption_);
    // A failed retrieval, or an answer with status 300 or above, gives no title, and OnAdd then
    // lists the page as a user addition.
    if (job.Rc != 1 || job.HttpStatus >= 300) return {};
    if (!job.LastModified.empty()) lastModified_[url] = job.LastModified;
    return job.Result;
}

void CDeepCheckListDlg::OnAdd() {
    Form& form = GetForm();
    std::string url = form.Text(clc::NewUrl);
    std::string title = form.Text(clc::NewTitle);
    if (url.empty()) return;
    if (title.empty()) title = RetrieveTitleOf(url);
    std::string shown = ShownTitle(title);
    // A shown title of fewer than two characters counts as none; for example, an empty one gives
    // "User Addition ( <url> )".
    if (shown.size() < 2) shown.clear();
    AddLine(shown.empty() ? "User Addition ( " + url + " )" : CheckListLine(shown, url));
    form.SetText(clc::NewUrl, "");
}

std::vector<DeepElement> CDeepCheckListDlg::ListedPages() {
    std::vector<DeepElement> listed;
    ListBox& pages = Pages();
    for (int i = 0; i < pages.Count(); ++i) {
        // The lines carry no Last-Modified value, so it comes back from lastModified_ by URL;
        // FullTitle stays empty.
        DeepElement element = ParseCheckListLine(pages.Text(i));
        auto it = lastModified_.find(element.Url);
        if (it != lastModified_.end()) element.LastModified = it->second;
        listed.push_back(std::move(element));
    }
    return listed;
}

void CDeepCheckListDlg::OnOK() {
    ElementList = ListedPages();
    EndDialog(IDOK);
}

void CDeepCheckListDlg::OnSaveSitemap() {
    std::vector<DeepElement> listed = ListedPages();
    FileDialogRequest request;
    request.save = true;
    request.title = "Save Sitemap";
    request.filter = "Sitemaps (*.xml)|*.xml|All Files (*.*)|*.*||";
    request.defaultExtension = "xml";
    request.initialName = "sitemap.xml";
    request.overwritePrompt = true;
    auto chosen = ui_.FileDialog(request);
    if (!chosen) return;
    SitemapResult result = WriteSitemap(SitemapPagesOf(listed), *chosen,
                                        SiteUrl.empty() && !listed.empty() ? listed.front().Url : SiteUrl);
    if (!result.ok) {
        ui_.MessageBox(result.error, "Save Sitemap", MessageIcon::Stop);
        return;
    }
    GetForm().SetText(clc::SitemapLine, result.robotsLine);
    std::string files;
    for (const std::string& file : result.files) files += "\n" + file;
    ui_.MessageBox("The sitemap of " + std::to_string(listed.size()) + " page(s) was written:" + files +
                       "\n\nUpload it to your site's root and add this line to its robots.txt:\n\n" +
                       result.robotsLine,
                   "Save Sitemap", MessageIcon::Information);
}

}  // namespace qv
