/*
 * Keeps the batch list in two forms. entries_ holds every path/name pair added, while the Profiles
 * list box shows each name once, so several paths can sit behind one line. LoadBatchFile replaces
 * both with what ReadBatchFile read. SaveBatchFile and WriteRunList write the entries back in
 * shown order, appending each line with CR LF. The show-errors setting is stored inverted in a
 * check box: checked means no error review.
 */
#include "batch/BatchDlg.h"

#include <fstream>

#include "platform/AppendToFile.h"
#include "platform/Paths.h"

namespace qv {

namespace bc = batch_ctl;

namespace {
const char* const kInstruction =
    "Click on Load to load profiles filenames into the List for Batch Submission.  To cancel this "
    "procedure, click on the CANCEL button in the bottom of this window.";
const char* const kProfileFilter = "Quorvantix Profiles (*.qv2)|*.qv2|All Files (*.*)|*.*||";

// A trailing CR is dropped so that CR LF and LF files read alike; the result is false only when no
// line could be read.
bool ReadTextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}
}  // namespace

BatchFileLoad ReadBatchFile(const std::string& path, BatchFileContents& contents) {
    std::ifstream in;
    // The file is opened only when it exists, so a missing file and one that fails to open both
    // give CannotOpen.
    if (FileExists(path)) in.open(path, std::ios::binary);
    if (!in.is_open()) return BatchFileLoad::CannotOpen;
    std::string header;
    // An empty file, or any first line other than the two headers, gives NotABatchFile before
    // contents is changed.
    if (!ReadTextLine(in, header) || (header != "NOERROR" && header != "ERROR"))
        return BatchFileLoad::NotABatchFile;
    contents.showErrors = header == "ERROR";
    contents.entries.clear();
    std::string path1, name;
    // Pairs are read until a DATAEND path line or the end of the file. Example: a header, a path,
    // a name, then DATAEND gives one entry.
    while (ReadTextLine(in, path1) && path1 != "DATAEND") {
        if (!ReadTextLine(in, name)) break;
        contents.entries.push_back({path1, name});
    }
    return BatchFileLoad::Loaded;
}

CBatchDlg::CBatchDlg(Ui& ui, Clock& clock) : ui_(ui), clock_(clock) {
    Form& form = GetForm();
    form.SetCaption(kBatchCaption);
    // The Profiles list allows several lines to be selected at once.
    form.List(bc::Profiles, true, ListBox::Selection::Multiple);
    form.SetText(bc::AddProfile, "Add Profile to List");
    form.SetText(bc::RemoveProfile, "Remove From List");
    form.SetText(bc::SaveSession, "Save Batch Session");
    form.SetText(bc::LoadSession, "Load Batch Session");
    form.SetText(bc::Cancel, "Cancel");
    form.SetText(bc::Go, "Go");
    form.SetText(bc::Instruction, kInstruction);
    SetShowErrors(true);
}

void CBatchDlg::OnInitDialog() {
    // Each opening starts with an empty list and errors shown.
    Clear();
    SetShowErrors(true);
}

void CBatchDlg::OnCommand(int id) {
    switch (id) {
        case bc::AddProfile: OnAddProfile(); break;
        case bc::RemoveProfile: RemoveCurrentLine(); break;
        // The view has already flipped the check state; the caption follows it.
        case bc::ShowErrors: SetShowErrors(!GetForm().Checked(bc::ShowErrors)); break;
        case bc::SaveSession: OnSaveSession(); break;
        case bc::LoadSession: OnLoadSession(); break;
        case bc::Go:
            WriteRunList();
            EndDialog(IDOK);
            break;
        case bc::Cancel:
        case IDCANCEL: EndDialog(IDCANCEL); break;
        default: DialogModel::OnCommand(id); break;
    }
}

void CBatchDlg::Clear() {
    entries_.clear();
    GetForm().List(bc::Profiles).Clear();
}

void CBatchDlg::AddEntry(const std::string& path, const std::string& name) {
    // The pair is always stored, but a name goes into the list only once. A second path with the
    // same file name adds no line and sits behind the first one's line.
    entries_.push_back({path, name});
    // Names compare exactly: "Shop.qv2" and "shop.qv2" are two lines.
    ListBox& list = GetForm().List(bc::Profiles);
    for (int i = 0; i < list.Count(); ++i)
        if (list.Text(i) == name) return;
    list.Add(name);
}

void CBatchDlg::RemoveCurrentLine() {
    ListBox& list = GetForm().List(bc::Profiles);
    // The focused line is removed, not the selection. No focus, or an index outside the list, does
    // nothing.
    const int line = list.Focus();
    if (line < 0 || line >= list.Count()) return;
    const std::string name = list.Text(line);
    // Every entry with that name is removed, including other paths behind the same line.
    std::erase_if(entries_, [&](const BatchEntry& e) { return e.Name == name; });
    list.Delete(line);
}

// Down (checked) means no error review after the batch.
void CBatchDlg::SetShowErrors(bool show) {
    Form& form = GetForm();
    // Example: SetShowErrors(true) leaves the box unchecked with the "Show Errors After Batch"
    // caption.
    form.SetChecked(bc::ShowErrors, !show);
    form.SetText(bc::ShowErrors, show ? kShowErrorsCaption : kHideErrorsCaption);
}

bool CBatchDlg::ShowErrors() const {
    return !GetForm().Checked(bc::ShowErrors);
}

std::vector<BatchEntry> CBatchDlg::EntriesInListOrder() {
    std::vector<BatchEntry> ordered;
    ListBox& list = GetForm().List(bc::Profiles);
    // For each shown line, every entry with that name follows in the order added. Example: lines
    // "b", "a" with entries a1, b1, a2 give b1, a1, a2.
    for (int i = 0; i < list.Count(); ++i)
        for (const BatchEntry& e : entries_)
            if (e.Name == list.Text(i)) ordered.push_back(e);
    return ordered;
}

void CBatchDlg::OnAddProfile() {
    FileDialogRequest request;
    request.title = "Add Profile to List";
    request.filter = kProfileFilter;
    request.defaultExtension = "qv2";
    auto chosen = ui_.FileDialog(request);
    if (!chosen) return;
    // The list shows only the file name of the chosen path, while the entry keeps the full path.
    AddEntry(*chosen, FileNameOf(*chosen));
    ui_.PumpMessages();
}

BatchFileLoad CBatchDlg::LoadBatchFile(const std::string& path) {
    BatchFileContents contents;
    BatchFileLoad result = ReadBatchFile(path, contents);
    if (result != BatchFileLoad::Loaded) return result;
    // The list is cleared only after a successful read, so a failed load leaves the list and the
    // toggle as they were.
    Clear();
    SetShowErrors(contents.showErrors);
    ListBox& list = GetForm().List(bc::Profiles);
    // The entries are added between BeginUpdate and EndUpdate so the list is updated once.
    list.BeginUpdate();
    for (const BatchEntry& e : contents.entries) AddEntry(e.Path, e.Name);
    list.EndUpdate();
    return result;
}

void CBatchDlg::WriteLine(const std::string& path, const std::string& text) {
    // Every line ends in CR LF and is appended to whatever the file already holds.
    AppendToFile(path, text + "\r\n", clock_);
}

void CBatchDlg::SaveBatchFile(const std::string& path) {
    // Deleted first because WriteLine appends. A saved batch file holds a path line and a name
    // line for each entry, ending with DATAEND.
    DeleteFileIfPresent(path);
    WriteLine(path, ShowErrors() ? "ERROR" : "NOERROR");
    for (const BatchEntry& e : EntriesInListOrder()) {
        WriteLine(path, e.Path);
        WriteLine(path, e.Name);
    }
    WriteLine(path, "DATAEND");
}

void CBatchDlg::WriteRunList() {
    WriteLine(RunListPath, ShowErrors() ? "ERROR" : "NOERROR");
    // The run list holds only paths, one per line, unlike a saved batch file.
    for (const BatchEntry& e : EntriesInListOrder()) WriteLine(RunListPath, e.Path);
    WriteLine(RunListPath, "DATAEND");
}

void CBatchDlg::OnSaveSession() {
    FileDialogRequest request;
    request.save = true;
    request.title = "Save Batch Session";
    request.filter = kBatchFileFilter;
    request.defaultExtension = "spb";
    request.overwritePrompt = true;
    auto chosen = ui_.FileDialog(request);
    if (chosen) SaveBatchFile(*chosen);
}

void CBatchDlg::OnLoadSession() {
    FileDialogRequest request;
    request.title = "Load Batch Session";
    request.filter = kBatchFileFilter;
    request.defaultExtension = "spb";
    auto chosen = ui_.FileDialog(request);
    if (!chosen) return;
    // Only a wrong header is reported; a file that cannot be opened gives no message.
    if (LoadBatchFile(*chosen) == BatchFileLoad::NotABatchFile)
        ui_.MessageBox(NotABatchFileText(*chosen), kBatchCaption, MessageIcon::Exclamation);
}

std::string NotABatchFileText(const std::string& path) {
    return "The file " + path +
           " is not a batch file: its first line must be NOERROR or ERROR. The list was left as it was.";
}

}  // namespace qv
