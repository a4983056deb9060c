#pragma once
// "Batch Processing": the list of saved profiles a batch submits, the batch
// files (*.spb) it is saved to and loaded from, and the run list (BATCH.TMP)
// that "Go" leaves for the batch run.
#include <string>
#include <vector>

#include "ui/DialogModel.h"
#include "ui/Ui.h"

namespace qv {

class Clock;

namespace batch_ctl {
constexpr int Profiles = 1216;
constexpr int AddProfile = 1218;
constexpr int RemoveProfile = 1013;
constexpr int SaveSession = 1220;
constexpr int LoadSession = 1222;
constexpr int Cancel = 1042;
constexpr int Go = IDOK;
constexpr int ShowErrors = 1102;
constexpr int Instruction = 0xFFFF;
}  // namespace batch_ctl

inline constexpr const char* kBatchCaption = "Batch Processing";
inline constexpr const char* kShowErrorsCaption = "Show Errors After Batch";
inline constexpr const char* kHideErrorsCaption = "DO NOT Show Errors After Batch";
inline constexpr const char* kBatchFileFilter =
    "Quorvantix Batch Profiles (*.spb)|*.spb|All Files (*.*)|*.*||";

// One profile in the list: the path as chosen or read, and the file name the
// list shows.
struct BatchEntry {
    std::string Path;
    std::string Name;
};

enum class BatchFileLoad { Loaded, CannotOpen, NotABatchFile };

// What a batch file holds once read.
struct BatchFileContents {
    bool showErrors = true;
    std::vector<BatchEntry> entries;
};

// Reads a batch file: the header, then Path/Name pairs up to "DATAEND" or the
// file's end (a Path without its Name is dropped). LF and CR LF both end a line.
BatchFileLoad ReadBatchFile(const std::string& path, BatchFileContents& contents);
// The message for a file whose first line is neither "NOERROR" nor "ERROR".
std::string NotABatchFileText(const std::string& path);

class CBatchDlg : public DialogModel {
public:
    CBatchDlg(Ui& ui, Clock& clock);
    std::string Kind() const override { return "CBatchDlg"; }

    // Set by the batch run before the dialog opens.
    std::string RunListPath;

    // Empty list, toggle up.
    void OnInitDialog() override;
    void OnCommand(int id) override;

    // The buttons' work, also used without a window (an unattended batch).
    void AddEntry(const std::string& path, const std::string& name);
    void RemoveCurrentLine();
    void SetShowErrors(bool show);
    bool ShowErrors() const;
    // Replaces the list with the file's entries and toggle; a file that cannot
    // be opened or is no batch file leaves everything as it was.
    BatchFileLoad LoadBatchFile(const std::string& path);
    void SaveBatchFile(const std::string& path);
    // Writes the run list at RunListPath.
    void WriteRunList();

    const std::vector<BatchEntry>& Entries() const { return entries_; }
    // The entries in the order a batch submits them: by shown line, and
    // behind one line in the order they were added.
    std::vector<BatchEntry> EntriesInListOrder();

private:
    void OnAddProfile();
    void OnSaveSession();
    void OnLoadSession();
    void Clear();
    void WriteLine(const std::string& path, const std::string& text);

    Ui& ui_;
    Clock& clock_;
    std::vector<BatchEntry> entries_;
};

}  // namespace qv
