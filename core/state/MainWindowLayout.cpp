/*
 * Describes every main-window control in one static table of id, page, kind and template text, and
 * maps catalogue lines to control ids. InitMainWindowForm walks the table once: it creates each
 * list box and sets every other control's text. It then sets up the tab list, caption and status
 * field and shows page 0. ShowPage sets visibility from the same table, so an entry added to
 * kControls is both initialised and paged with no other change.
 */
#include "state/MainWindowLayout.h"

#include "ui/Form.h"

namespace qv {

namespace {
using K = ControlKind;

// The label texts here are the window's own until messages.cat replaces them.
constexpr ControlInfo kControls[] = {
    {ctl::Exit, -1, K::Button, "Exit"},
    {ctl::Help, -1, K::Button, "&Help"},
    {ctl::DeepSubmission, -1, K::Toggle, "Deep Submission"},
    {ctl::Optimize, -1, K::Toggle, "Optimize"},
    {ctl::BatchSubmission, -1, K::Button, "Batch Submission"},
    {ctl::ToolsFrame, -1, K::GroupFrame, "Tools"},
    {ctl::Configure, -1, K::Button, "Configure"},
    {ctl::Status, -1, K::StatusField, ""},

    {ctl::Picture, 0, K::Picture, ""},
    {ctl::ProductLine, 0, K::Label, ""},
    {ctl::ProgramDateText, 0, K::Label, ""},
    {ctl::BrandingLine2, 0, K::Label, ""},
    {ctl::BrandingLine3, 0, K::Label, ""},
    {ctl::EmptyLine, 0, K::Label, ""},

    {ctl::PersonalFrame, 1, K::GroupFrame, "Your Personal Information"},
    {ctl::UserFirstNameLabel, 1, K::Label, "First Name"},
    {ctl::UserFirstName, 1, K::Edit, ""},
    {ctl::UserMiddleNameLabel, 1, K::Label, "Middle Name"},
    {ctl::UserMiddleName, 1, K::Edit, ""},
    {ctl::UserLastNameLabel, 1, K::Label, "Last Name"},
    {ctl::UserLastName, 1, K::Edit, ""},
    {ctl::UserEMailLabel, 1, K::Label, "E-Mail"},
    {ctl::UserEMail, 1, K::Edit, ""},
    {ctl::BrowserFrame, 1, K::GroupFrame, "Web Browser"},
    {ctl::BrowserList, 1, K::List, ""},
    {ctl::SavePersonal, 1, K::Button, "Save Settings"},

    {ctl::UrlLabel, 2, K::Label, "URL"},
    {ctl::Url, 2, K::Edit, ""},
    {ctl::ContactFrame, 2, K::GroupFrame, "Contact Information"},
    {ctl::FirstNameLabel, 2, K::Label, "First Name"},
    {ctl::FirstName, 2, K::Edit, ""},
    {ctl::LastNameLabel, 2, K::Label, "Last Name"},
    {ctl::LastName, 2, K::Edit, ""},
    {ctl::EMailLabel, 2, K::Label, "E-Mail Address"},
    {ctl::EMail, 2, K::Edit, ""},
    {ctl::CompanyLabel, 2, K::Label, "Company Name"},
    {ctl::Company, 2, K::Edit, ""},
    {ctl::StreetLabel, 2, K::Label, "Street Address"},
    {ctl::Street1, 2, K::Edit, ""},
    {ctl::Street2, 2, K::Edit, ""},
    {ctl::CityLabel, 2, K::Label, "City"},
    {ctl::City, 2, K::Edit, ""},
    {ctl::StateLabel, 2, K::Label, "State"},
    {ctl::State, 2, K::Edit, ""},
    {ctl::ProvinceLabel, 2, K::Label, "Province"},
    {ctl::Province, 2, K::Edit, ""},
    {ctl::PostalCodeLabel, 2, K::Label, "Postal Code"},
    {ctl::PostalCode, 2, K::Edit, ""},
    {ctl::PhoneLabel, 2, K::Label, "Phone Number"},
    {ctl::Phone, 2, K::Edit, ""},
    {ctl::FaxLabel, 2, K::Label, "Fax Number"},
    {ctl::Fax, 2, K::Edit, ""},
    {ctl::IndexNowFrame, 2, K::GroupFrame, "IndexNow"},
    {ctl::IndexNowKeyLabel, 2, K::Label, "Key"},
    {ctl::IndexNowKey, 2, K::Edit, ""},
    {ctl::IndexNowGenerate, 2, K::Button, "Generate"},
    {ctl::IndexNowSaveKeyFile, 2, K::Button, "Save key file..."},
    {ctl::IndexNowCheckKeyFile, 2, K::Button, "Check key file"},
    {ctl::IndexNowKeyLocationLabel, 2, K::Label, "Key location"},
    {ctl::IndexNowKeyLocation, 2, K::Edit, ""},

    {ctl::TitleLabel, 3, K::Label, "Web Site Title"},
    {ctl::Title, 3, K::Edit, ""},
    {ctl::DescriptionLabel, 3, K::Label, "Description"},
    {ctl::Description, 3, K::MultiLineEdit, ""},
    {ctl::KeywordsFrame, 3, K::GroupFrame, "Keywords"},
    {ctl::Keywords[0], 3, K::Edit, ""},
    {ctl::Keywords[1], 3, K::Edit, ""},
    {ctl::Keywords[2], 3, K::Edit, ""},
    {ctl::Keywords[3], 3, K::Edit, ""},
    {ctl::Keywords[4], 3, K::Edit, ""},
    {ctl::Keywords[5], 3, K::Edit, ""},
    {ctl::Keywords[6], 3, K::Edit, ""},
    {ctl::Keywords[7], 3, K::Edit, ""},
    {ctl::Keywords[8], 3, K::Edit, ""},
    {ctl::Keywords[9], 3, K::Edit, ""},
    {ctl::Keywords[10], 3, K::Edit, ""},
    {ctl::Keywords[11], 3, K::Edit, ""},
    {ctl::Keywords[12], 3, K::Edit, ""},
    {ctl::Keywords[13], 3, K::Edit, ""},
    {ctl::Keywords[14], 3, K::Edit, ""},
    {ctl::Keywords[15], 3, K::Edit, ""},
    {ctl::NoteFrame, 3, K::GroupFrame, "Note"},
    {ctl::NoteText, 3, K::Label,
     "Put your most important keyword top left and the least important bottom right."},

    {ctl::AvailableSites, 4, K::MultiList, ""},
    {ctl::ChosenSites, 4, K::MultiList, ""},
    {ctl::AddSelected, 4, K::Button, "   Add Selected"},
    {ctl::AddAll, 4, K::Button, "Add All"},
    {ctl::RemoveSelected, 4, K::Button, "Remove Selected"},
    {ctl::RemoveAll, 4, K::Button, "Remove All"},

    {ctl::SmartMatch, 5, K::CheckBox, "Smart Match"},
    {ctl::CategorySites, 5, K::List, ""},
    {ctl::Categories, 5, K::List, ""},
    {ctl::AdultNote, 5, K::Label, "Tick this box if your site has adult content."},
    {ctl::Adult, 5, K::CheckBox, "ADULT"},
    {ctl::SaveProfile, 5, K::Button, "Save Profile"},
    {ctl::LoadProfile, 5, K::Button, "Load Profile"},
    {ctl::BuildAndGo, 5, K::Button, "Build + GO!"},

    {ctl::KeywordCheckLabel, 6, K::Label, "Keyword"},
    {ctl::KeywordCheckField, 6, K::Edit, ""},
    {ctl::KeywordCheckSites, 6, K::List, ""},
    {ctl::Check, 6, K::Button, "Check"},
};

// Catalogue line k (1..45) -> control; 0 = the line is ignored.
constexpr int kCatalogueControls[45] = {
    1005, 1010, 1004, 1014, 0,    0,    0,    1045, 1051, 1053, 1047, 1048, 1060, 1066, 1068,
    1073, 1078, 1084, 1090, 1114, 1151, 1155, 1174, 1007, 0,    1183, 1043, 0,    1049, 1108,
    1180, 1110, 1105, 1181, 1182, 1176, 1177, 1097, 0,    1190, 1166, 0,    1214, 1211, 1209,
};
}  // namespace

// Returns a span over the static table in table order. It stays valid for the whole run.
std::span<const ControlInfo> MainWindowControls() {
    return kControls;
}

const ControlInfo* FindMainWindowControl(int id) {
    // This is a linear scan: the first entry with the id wins, and an unknown id gives nullptr.
    for (const auto& c : kControls)
        if (c.id == id) return &c;
    return nullptr;
}

int CatalogueLineControl(int line) {
    if (line < 1 || line > 45) return 0;
    return kCatalogueControls[line - 1];
}

void InitMainWindowForm(Form& form) {
    // Dispatch depends on kind alone; the page field plays no part in creating controls.
    for (const ControlInfo& c : MainWindowControls()) {
        switch (c.kind) {
            case ControlKind::List: {
                // The browser list keeps its two names in the order given.
                bool sorted = c.id != ctl::BrowserList;
                form.List(c.id, sorted, ListBox::Selection::Single);
                break;
            }
            // The multi-select lists, the available and chosen site lists, are always sorted, so
            // FindEntry uses its binary search on them.
            case ControlKind::MultiList: form.List(c.id, true, ListBox::Selection::Multiple); break;
            // Every other kind, pictures and the status field included, gets its template text, so
            // an empty template sets an empty text.
            default: form.SetText(c.id, c.templateText); break;
        }
    }
    // The tab control: one entry per page, the selection is the current page.
    form.List(ctl::Tabs, false, ListBox::Selection::Single);
    form.SetCaption(kMainWindowCaption);
    form.SetText(ctl::Status, "");
    // Page 0 is shown last, so at start only its controls and those outside the pages are visible.
    ShowPage(form, 0);
}

void ShowPage(Form& form, int page) {
    for (const ControlInfo& c : MainWindowControls()) {
        // Page -1 controls are left untouched. A page outside 0 to 6 hides every paged control.
        if (c.page < 0) continue;
        // Each call sets visibility on every paged control, not only on the ones whose state
        // changes.
        form.SetVisible(c.id, c.page == page);
    }
    // The tab list is requested with the same sorted flag and selection mode that
    // InitMainWindowForm gave it.
    ListBox& tabs = form.List(ctl::Tabs, false, ListBox::Selection::Single);
    // The tab selection follows only when page has a tab entry, and is set only when it differs
    // from the current one.
    if (page >= 0 && page < tabs.Count() && tabs.CurrentSelection() != page) tabs.SetCurrentSelection(page);
}

}  // namespace qv
