/*
 * Reads and writes *.qv2 profiles as CR LF text lines. Lines come in a fixed order: a header that
 * may carry an SMTP server, the field lines, the keywords, three flag lines, then site names with
 * a category line after each complex site. "DATAEND" follows, and after it the optional IndexNow
 * key lines. SaveProfile writes that order and clears Selected on the sites it walks; LoadProfile
 * reads the same order back, refilling the site lists and setting Selected to match the chosen
 * list. OnSaveProfileButton runs the pre-submission checks first, so the Selected marks they leave
 * decide which sites are saved.
 */
#include "submit/ProfileFile.h"

#include <fstream>

#include "platform/Paths.h"
#include "sitedb/SiteListOps.h"
#include "sitedb/SiteSelection.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "submit/CaptureProfile.h"
#include "submit/PreSubmissionChecks.h"
#include "submit/SmartMatch.h"

namespace qv {

namespace {

// Lines 2 to 32 of the file, in order.
constexpr int kFieldLines[] = {
    ctl::Url,   ctl::Title,      ctl::Description, ctl::LastName, ctl::FirstName,
    ctl::EMail, ctl::Company,    ctl::Street1,     ctl::Street2,  ctl::City,
    ctl::State, ctl::PostalCode, ctl::Province,    ctl::Phone,    ctl::Fax,
};

// Used for both a failed write and a file that cannot be opened for reading.
std::string OpenFailedText(const std::string& path) {
    return "The File " + path + " could not be opened.  The File may be busy or locked.";
}

// Cuts at the line limit without splitting a UTF-8 sequence.
std::string FitLine(std::string line) {
    // A line at or under kProfileLineLimit bytes is kept whole.
    if (line.size() <= kProfileLineLimit) return line;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands at the start of a
    // character. If byte 4094 continues a two-byte character that starts at 4093, the line keeps
    // 4093 bytes.
    size_t cut = kProfileLineLimit;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
    return line;
}

// Returns false at end of input. A trailing CR is dropped so CR LF and LF files read alike.
bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The rule of "Add Selected": a record of that name with two categories or more.
bool NameOffersCategoryChoice(const SiteList& sites, const std::string& name) {
    for (const auto& record : sites)
        if (record->Name() == name && OffersCategoryChoice(*record)) return true;
    return false;
}

// Trims only blanks and tabs; an all-blank string gives an empty one.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

void SaveProfile(Program& program, const std::string& pathArgument) {
    // A path of "NULL" means ask for the file and confirm afterwards; any other path is written
    // silently.
    const bool interactive = pathArgument == "NULL";
    std::string path = pathArgument;
    if (interactive) {
        FileDialogRequest request;
        request.save = true;
        request.title = "Save Profile";
        request.filter = kProfileFilter;
        request.defaultExtension = "qv2";
        request.overwritePrompt = true;
        auto chosen = program.ui.FileDialog(request);
        if (!chosen) return;
        path = *chosen;
    }

    Form& form = program.MainForm();
    ProgramState& state = program.state;
    std::string text;
    // Every line, the header and site names included, passes through FitLine and ends in CR LF.
    auto line = [&text](const std::string& value) { text += FitLine(value) + "\r\n"; };

    // The header carries ":SMTP:" only when the server differs from Branding[5]; LoadProfile
    // restores Branding[5] when that part is absent.
    if (state.Global.SmtpServer == state.Branding[5])
        line(kProfileHeader);
    else
        line(std::string(kProfileHeader) + ":SMTP:" + state.Global.SmtpServer);
    form.DropSoftBreaks(ctl::Description);
    // Values go out as typed; only the description's line breaks, which a
    // line cannot hold, become blanks.
    for (int id : kFieldLines)
        line(id == ctl::Description ? LineBreaksToBlanks(form.Text(id)) : form.Text(id));
    for (int id : ctl::Keywords) line(form.Text(id));
    line(form.Checked(ctl::Adult) ? "ADULT" : "SAFE");
    line(form.Checked(ctl::SmartMatch) ? "SMART" : "SAFE");
    // Deep submission stores its page types after "DEEP::"; LoadProfile reads what follows the
    // "::".
    line(form.Checked(ctl::DeepSubmission) ? "DEEP::" + state.Global.PageTypes : "SHALLOW");

    for (auto& owned : program.sites) {
        SiteRecord& site = *owned;
        if (!site.Selected) continue;
        // Interactive saves list every selected site; silent saves list only the selected sites
        // that failed. Complex sites get a category line, which is "NULL" when empty in
        // interactive saves and written as-is, possibly empty, in silent ones.
        if (interactive || site.Failed) {
            line(site.Name());
            if (site.Complex) {
                if (interactive)
                    line(site.PickedCategory.empty() ? "NULL" : site.PickedCategory);
                else
                    line(site.PickedCategory);
            }
        }
        // Cleared for every selected site whether it was written or not, so no site stays selected
        // after a save.
        site.Selected = 0;
    }
    line("DATAEND");
    // Values newer than the format go after its end, where a reader that
    // stops at "DATAEND" never sees them.
    if (std::string key = TrimWhiteSpace(form.Text(ctl::IndexNowKey)); !key.empty()) {
        line(kIndexNowKeyTag + key);
        // The location line is written, even when empty, only together with a key.
        line(kIndexNowKeyLocationTag + TrimWhiteSpace(form.Text(ctl::IndexNowKeyLocation)));
    }

    // The file is written whole, so a failed write never leaves half a profile
    // mistaken for a whole one.
    if (!WriteWholeFile(path, text)) {
        program.ui.MessageBox(OpenFailedText(path), "Check File, try again", MessageIcon::None);
        return;
    }
    // Only interactive saves confirm the write.
    if (interactive) {
        program.ui.MessageBox("File " + path + " opened and written successfully!", "",
                              MessageIcon::Information);
        program.ui.PumpMessages();
    }
}

// Also empties both IndexNow fields, so a profile without key lines loads with no key.
void ClearProfileFields(Program& program) {
    Form& form = program.MainForm();
    for (int id : kFieldLines) form.SetText(id, "");
    for (int id : ctl::Keywords) form.SetText(id, "");
    form.SetChecked(ctl::Adult, false);
    form.SetChecked(ctl::SmartMatch, false);
    form.SetChecked(ctl::DeepSubmission, false);
    form.SetText(ctl::IndexNowKey, "");
    form.SetText(ctl::IndexNowKeyLocation, "");
}

int LoadProfile(Program& program) {
    Form& form = program.MainForm();
    ProgramState& state = program.state;

    std::string caption = form.Caption();
    form.SetCaption("Purging old Submission Data...");
    // Clears the previous run's selection under a temporary caption before anything is read.
    ResetSelection(program);
    form.SetCaption(caption);

    std::string path = state.RunProfile;
    // A RunProfile of "NULL" means the person picks the file; otherwise that path is read without
    // a dialog.
    if (path == "NULL") {
        FileDialogRequest request;
        request.title = "Load Profile";
        request.filter = kProfileFilter;
        request.defaultExtension = "qv2";
        auto chosen = program.ui.FileDialog(request);
        if (!chosen) return 0;
        path = *chosen;
    }
    std::ifstream in;
    // A missing file is never opened, so it falls into the same message as a file that cannot be
    // opened.
    if (FileExists(path)) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        program.ui.MessageBox(OpenFailedText(path), "Check File, try again", MessageIcon::None);
        return 0;
    }

    // Fields are cleared first, so any line missing from a short file leaves its field empty.
    ClearProfileFields(program);
    std::string line;
    ReadLine(in, line);
    // The server is what follows the first "SMTP:", so a HOST:PORT server
    // comes back whole.
    size_t smtp = line.find("SMTP:");
    // Everything after the first "SMTP:" is taken, so "...:SMTP:host:25" gives "host:25".
    state.Global.SmtpServer = smtp != std::string::npos ? line.substr(smtp + 5) : state.Branding[5];

    for (int id : kFieldLines) {
        // Past the end of the file each remaining field is set to empty.
        if (!ReadLine(in, line)) line.clear();
        form.SetText(id, line);
    }
    for (int id : ctl::Keywords) {
        if (!ReadLine(in, line)) line.clear();
        form.SetText(id, line);
    }
    if (!ReadLine(in, line)) line.clear();
    form.SetChecked(ctl::Adult, line == "ADULT");
    if (!ReadLine(in, line)) line.clear();
    form.SetChecked(ctl::SmartMatch, line == "SMART");
    if (!ReadLine(in, line)) line.clear();
    // Any line containing "DEEP" turns deep submission on. Without "::" the page types fall back
    // to kDefaultPageTypes.
    if (line.find("DEEP") != std::string::npos) {
        form.SetChecked(ctl::DeepSubmission, true);
        size_t sep = line.find("::");
        state.Global.PageTypes = sep != std::string::npos ? line.substr(sep + 2) : kDefaultPageTypes;
    } else {
        form.SetChecked(ctl::DeepSubmission, false);
    }

    // Selection, failure flags and the chosen list are emptied so that only the file's sites end
    // up chosen.
    ResetSelection(program);
    ClearFailedFlags(program);
    if (form.List(ctl::ChosenSites).Count() > 0) RemoveAllSites(program);

    ListBox& available = form.List(ctl::AvailableSites);
    ListBox& chosen = form.List(ctl::ChosenSites);
    ListBox& categorySites = form.List(ctl::CategorySites);
    // Site lines run until "DATAEND" or the end of the file; names with no record are skipped.
    while (ReadLine(in, line) && line != "DATAEND") {
        SiteRecord* site = program.sites.Find(line);
        if (!site) continue;
        // A site that takes a category is followed by its category line,
        // also when the site is not taken, so that line is never read as a
        // site name.
        std::string category;
        if (site->Complex) {
            // A missing category line, or "DATAEND" in its place, ends the site list.
            if (!ReadLine(in, category) || category == "DATAEND") break;
            category = Trim(category);
        }
        // Only an entry of exactly this name: "Atlas" must not take "Atlas
        // Search", and a name listed twice is taken once.
        const int found = FindEntry(available, line);
        // A name not in the available list, for example one already taken, is skipped along with
        // its category.
        if (found < 0) continue;
        available.Delete(found);
        chosen.Add(site->Name());
        if (site->Complex) {
            // The category-sites list gets each name at most once, and only when a record of it
            // offers two or more categories.
            if (NameOffersCategoryChoice(program.sites, site->Name()) &&
                FindEntry(categorySites, site->Name()) < 0)
                categorySites.Add(site->Name());
            // An empty category is stored as "NULL"; HandPicked is set only when the category is a
            // real one.
            site->PickedCategory = category.empty() ? "NULL" : category;
            site->HandPicked = !IsNoCategory(site->PickedCategory);
        }
    }

    // Tag lines are looked for only after "DATAEND"; any other line there is ignored.
    if (line == "DATAEND") {
        while (ReadLine(in, line)) {
            if (line.starts_with(kIndexNowKeyTag))
                form.SetText(ctl::IndexNowKey, line.substr(std::string_view(kIndexNowKeyTag).size()));
            else if (line.starts_with(kIndexNowKeyLocationTag))
                form.SetText(ctl::IndexNowKeyLocation,
                             line.substr(std::string_view(kIndexNowKeyLocationTag).size()));
        }
    }

    // Selected is rebuilt from the chosen list: every record is cleared, then each record named
    // there is set.
    for (auto& site : program.sites) {
        site->Selected = 0;
        site->Failed = 0;
    }
    for (int i = 0; i < chosen.Count(); ++i) {
        for (auto& site : program.sites)
            if (site->Name() == chosen.Text(i)) site->Selected = 1;
    }
    // The success message only appears when the person picked the file.
    if (state.RunProfile == "NULL")
        program.ui.MessageBox("File " + path + " opened and read successfully!", "",
                              MessageIcon::Information);
    return 1;
}

// The checks build every request and mark the kept sites Selected, and the interactive save writes
// those sites. A result of 0 or less refuses the save, and afterwards the run's marks are cleared.
void OnSaveProfileButton(Program& program) {
    if (RunPreSubmissionChecks(program) <= 0) return;
    SaveProfile(program, "NULL");
    ResetSelection(program);
    ClearFailedFlags(program);
}

}  // namespace qv
