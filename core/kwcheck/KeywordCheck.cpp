#include "kwcheck/KeywordCheck.h"

#include "kwcheck/BrowserLookup.h"
#include "platform/Process.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {

bool OnKeywordCheck(Program& program, const std::string& browserDocument) {
    ProgramState& state = program.state;
    if (!FindBrowser(BrowserKeyFor(state.Global.Browser), state.BrowserPath)) {
        program.ui.MessageBox("Could Not Find " + state.Global.Browser, kMainWindowCaption);
        return false;
    }

    // The browser gets one argument: the document, or the search address
    // with the keyword percent-encoded (never through a shell).
    std::string target;
    if (!browserDocument.empty()) {
        target = DocumentArgument(browserDocument);
        if (target.empty()) return false;
    } else {
        Form& form = program.MainForm();
        const std::string keyword = form.Text(ctl::KeywordCheckField);
        const ListBox& sites = form.List(ctl::KeywordCheckSites);
        const int selected = sites.CurrentSelection();
        if (selected < 0) {
            program.ui.MessageBox(kMustSelectMessage, kMainWindowCaption, MessageIcon::Information);
            return false;
        }
        const std::string& name = sites.Text(selected);
        bool matched = false;
        // Every record of that exact name is looked at: the last one wins.
        for (const auto& record : program.sites) {
            if (record->Name() != name) continue;
            target = record->Fields[field::CheckUrl] + PercentEncode(keyword);
            matched = true;
        }
        if (!matched) return false;
        if (!IsWebAddress(target)) {
            program.ui.MessageBox(kNotAWebAddressMessage + name, kMainWindowCaption,
                                  MessageIcon::Exclamation);
            return false;
        }
    }
    return StartProcess(state.BrowserPath, {target}) > 0;
}

}  // namespace qv
