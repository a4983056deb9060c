/*
 * Runs the optimizer from the main window's toggle: a warning dialog, a file choice, numbered
 * copies of the chosen page beside it, then a closing note. MirrorPath names each copy,
 * CopyIntoNewFile writes one without replacing any file, and WriteMirrors repeats this for numbers
 * 1 to kMirrorCount.
 */
#include "optimize/OptimizePage.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "optimize/OptimizeDlgs.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {

// "/site/index.html" with n 3 gives "/site/index03.html"; in "/a.b/readme" the last dot lies in
// the folder, so it gives "/a.b/readme03".
std::string MirrorPath(const std::string& sourcePath, int n) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", n);
    const size_t slash = sourcePath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = sourcePath.rfind('.');
    if (dot == std::string::npos || dot < nameStart) dot = sourcePath.size();
    return sourcePath.substr(0, dot) + number + sourcePath.substr(dot);
}

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Creates the mirror only when no file of its name exists, in one step, so a
// file that appears meanwhile is not replaced either.
bool CopyIntoNewFile(std::ifstream& source, const std::string& mirror) {
    // Mode "x" makes fopen fail when a file of that name already exists.
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(mirror.c_str(), "wbx"));
    if (!out) return false;
    std::string line;
    while (std::getline(source, line)) {
        // getline drops the "\n" and this drops a "\r", so LF and CR LF lines both end in CR LF,
        // the last line too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out.get());
    }
    return true;
}
}  // namespace

int WriteMirrors(const std::string& sourcePath) {
    int written = 0;
    for (int n = 1; n <= kMirrorCount; ++n) {
        // Opened anew for each mirror because the previous copy read the stream to its end.
        std::ifstream source(sourcePath, std::ios::binary);
        if (!source) continue;
        const std::string mirror = MirrorPath(sourcePath, n);
        if (FileExists(mirror)) continue;
        if (CopyIntoNewFile(source, mirror)) ++written;
    }
    return written;
}

void OptimizePage(Program& program) {
    Form& form = program.MainForm();
    if (!form.Checked(ctl::Optimize)) return;
    COptimizeWarningDlg warning;
    // Any answer but Yes unchecks the toggle again.
    if (program.ui.RunModal(warning) != IDOK) {
        form.SetChecked(ctl::Optimize, false);
        return;
    }
    FileDialogRequest request;
    request.title = "Select your HTML Page to Optimize";
    request.filter = kHtmlPageFilter;
    auto chosen = program.ui.FileDialog(request);
    if (!chosen) return;
    if (!FileExists(*chosen)) {
        program.ui.MessageBox("Couldn't Find " + *chosen + ". Aborting", kMainWindowCaption,
                              MessageIcon::Stop);
        return;
    }
    WriteMirrors(*chosen);
    COptimizeDoneDlg done;
    program.ui.RunModal(done);
}

}  // namespace qv
