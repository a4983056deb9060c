/*
 * Validates the profile before a submit or save, then builds a request for every chosen site. Each
 * missing required field from kChecks gets its own message, and so does a chosen IndexNow target
 * without a valid key, so all problems show before the run is refused. After the profile is
 * captured and SmartDefault set, each chosen site is built in list order while the caption counts
 * progress. Sites whose build leaves them out are removed from the chosen list, and the count of
 * sites left is returned.
 */
#include "submit/PreSubmissionChecks.h"

#include <cstdio>

#include "sitedb/SiteListOps.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/CaptureProfile.h"
#include "submit/IndexNow.h"
#include "submit/RequestBuilder.h"

namespace qv {

namespace {

struct FieldCheck {
    int control;  // 0: the selected-sites list
    const char* message;
};

// Messages appear in this order, one box per empty entry; the first entry checks the chosen-sites
// list rather than a text field.
constexpr FieldCheck kChecks[] = {
    {0, "SITES: No Sites Selected for Submit"},
    {ctl::Url, "SITE INFORMATION: A URL Address must be specified"},
    {ctl::Keywords[0], "KEYWORDS: At Least ONE keyword must be specified"},
    {ctl::LastName, "SITE INFORMATION: A Last Name must be specified"},
    {ctl::FirstName, "SITE INFORMATION: A First Name must be specified"},
    {ctl::EMail, "SITE INFORMATION: An Electronic Mail Address must be specified"},
    {ctl::Title, "KEYWORDS: A Web Site Title (Descriptive) must be specified"},
    {ctl::Company, "KEYWORDS: A Company Name (or organization) must be specified"},
    {ctl::Phone, "SITE INFORMATION: A Voice Phone Number must be specified"},
};

// "%3d" pads to three columns with blanks, so 7 gives "  7"; the starting caption shows "000"
// instead.
std::string ProcessedCaption(const std::string& caption, int handled) {
    char count[32];
    std::snprintf(count, sizeof count, "%3d", handled);
    return caption + " Processed: " + count;
}

}  // namespace

const char* const kSmartCheckQuestion =
    "SMARTCHECK can DEFAULT to the first category listed in the eventuality\n"
    "that it cannot find a match.  The first category is USUALLY 'Business'.\n\n"
    "Would you like this option to be enabled?";

int RunPreSubmissionChecks(Program& program) {
    Form& form = program.MainForm();
    ProgramState& state = program.state;
    ResetSelection(program);

    bool failed = false;
    for (const FieldCheck& check : kChecks) {
        bool empty =
            check.control == 0 ? form.List(ctl::ChosenSites).Count() == 0 : form.Text(check.control).empty();
        if (!empty) continue;
        failed = true;
        program.ui.MessageBox(check.message, form.Caption(), MessageIcon::Exclamation);
    }
    // An IndexNow target proves the site's owner with the key.
    if (!ValidIndexNowKey(TrimWhiteSpace(form.Text(ctl::IndexNowKey)))) {
        ListBox& chosen = form.List(ctl::ChosenSites);
        bool indexNowChosen = false;
        // Stops at the first chosen name whose record uses the IndexNow method; names with no
        // record are skipped.
        for (int i = 0; i < chosen.Count() && !indexNowChosen; ++i) {
            const SiteRecord* site = program.sites.Find(chosen.Text(i));
            indexNowChosen = site && site->Fields[field::Method] == kIndexNowMethod;
        }
        if (indexNowChosen) {
            failed = true;
            program.ui.MessageBox(kIndexNowKeyCheckMessage, form.Caption(), MessageIcon::Exclamation);
        }
    }
    if (failed) return 0;

    CaptureProfile(state, form);
    // A RunProfile of "NULL" asks the person about the SMARTCHECK default; any other value turns
    // it on without asking.
    if (state.RunProfile == "NULL") {
        MessageAnswer answer = program.ui.MessageBox(kSmartCheckQuestion, "SMARTCHECK Option",
                                                     MessageIcon::Question, MessageButtons::YesNo);
        state.SmartDefault = answer == MessageAnswer::Yes ? 1 : 0;
    } else {
        state.SmartDefault = 1;
    }

    const std::string caption = form.Caption();
    form.SetCaption(caption + " Processed: 000");
    ListBox& chosen = form.List(ctl::ChosenSites);
    int n = chosen.Count();
    int handled = 0;
    // `i` only advances when the site stays, because removing a site shifts the next entry up.
    // Example: with chosen [A, B, C] and B left out at i = 1, n drops to 2 and C is built at i =
    // 1.
    for (int i = 0; i < n;) {
        const std::string name = chosen.Text(i);
        bool leftOut = false;
        // Every record with this name is built in turn until one is left out.
        for (auto& owned : program.sites) {
            SiteRecord& site = *owned;
            if (site.Name() != name) continue;
            int result = BuildSiteRequest(program, site);
            if (result == 1) {
                site.Selected = 1;
            } else if (result == -1) {
                form.SetCaption(caption);
                state.SmartDefault = 0;
                return 0;
            } else if (result == 11) {
                leftOut = true;
            }
            // A short pause and message pump per record keep the window live during long builds.
            program.clock.SleepMs(2);
            program.ui.PumpMessages();
            if (leftOut) break;
        }
        // Counts every chosen entry handled, whether it was kept or left out.
        ++handled;
        if (leftOut) {
            // Out of the chosen list; the next entry has moved up into place i.
            LeaveSiteOut(program, name);
            --n;
        } else {
            ++i;
        }
        form.SetCaption(ProcessedCaption(caption, handled));
    }
    form.SetCaption(caption);
    state.SmartDefault = 0;
    // The number of chosen sites still listed; it is 0 when every site was left out, which refuses
    // the run.
    return n;
}

}  // namespace qv
