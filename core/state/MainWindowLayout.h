#pragma once
// The main window's controls: id, page, kind and template text. The logic
// names controls by these ids; the view builds one widget per entry.
#include <array>
#include <span>

namespace qv {

namespace ctl {
// Outside the pages
constexpr int Exit = 1;
constexpr int Tabs = 1000;
constexpr int Help = 57670;
constexpr int DeepSubmission = 1211;
constexpr int Optimize = 1019;
constexpr int BatchSubmission = 1209;
constexpr int ToolsFrame = 1214;
constexpr int Configure = 1070;
constexpr int Status = 1025;
// Welcome page
constexpr int Picture = 1028;
constexpr int ProductLine = 1030;
constexpr int ProgramDateText = 1031;
constexpr int BrandingLine2 = 1034;
constexpr int BrandingLine3 = 1036;
constexpr int EmptyLine = 1033;
// Personal page
constexpr int PersonalFrame = 1007;
constexpr int UserFirstNameLabel = 1005;
constexpr int UserFirstName = 1006;
constexpr int UserMiddleNameLabel = 1010;
constexpr int UserMiddleName = 1012;
constexpr int UserLastNameLabel = 1004;
constexpr int UserLastName = 1002;
constexpr int UserEMailLabel = 1014;
constexpr int UserEMail = 1015;
constexpr int BrowserFrame = 1183;
constexpr int BrowserList = 1184;
constexpr int SavePersonal = 1043;
// Contact page
constexpr int UrlLabel = 1045;
constexpr int Url = 1050;
constexpr int ContactFrame = 1049;
constexpr int FirstNameLabel = 1051;
constexpr int FirstName = 1052;
constexpr int LastNameLabel = 1053;
constexpr int LastName = 1054;
constexpr int EMailLabel = 1047;
constexpr int EMail = 1056;
constexpr int CompanyLabel = 1048;
constexpr int Company = 1058;
constexpr int StreetLabel = 1060;
constexpr int Street1 = 1062;
constexpr int Street2 = 1064;
constexpr int CityLabel = 1066;
constexpr int City = 1071;
constexpr int StateLabel = 1068;
constexpr int State = 1187;
constexpr int ProvinceLabel = 1073;
constexpr int Province = 1075;
constexpr int PostalCodeLabel = 1078;
constexpr int PostalCode = 1081;
constexpr int PhoneLabel = 1084;
constexpr int Phone = 1087;
constexpr int FaxLabel = 1090;
constexpr int Fax = 1094;
// IndexNow key of the site (contact page)
constexpr int IndexNowFrame = 1300;
constexpr int IndexNowKeyLabel = 1301;
constexpr int IndexNowKey = 1302;
constexpr int IndexNowGenerate = 1303;
constexpr int IndexNowSaveKeyFile = 1304;
constexpr int IndexNowCheckKeyFile = 1305;
constexpr int IndexNowKeyLocationLabel = 1306;
constexpr int IndexNowKeyLocation = 1307;
// Keywords page
constexpr int TitleLabel = 1114;
constexpr int Title = 1116;
constexpr int DescriptionLabel = 1258;
constexpr int Description = 1257;
constexpr int KeywordsFrame = 1181;
constexpr int NoteFrame = 1182;
constexpr int NoteText = 1151;
inline constexpr std::array<int, 16> Keywords{1118, 1120, 1122, 1124, 1127, 1129, 1131, 1133,
                                              1135, 1137, 1139, 1141, 1143, 1145, 1147, 1149};
// Sites page
constexpr int AvailableSites = 1100;
constexpr int ChosenSites = 1112;
constexpr int AddSelected = 1180;
constexpr int AddAll = 1108;
constexpr int RemoveSelected = 1105;
constexpr int RemoveAll = 1110;
// Categories page
constexpr int SmartMatch = 1190;
constexpr int CategorySites = 1189;
constexpr int Categories = 1153;
constexpr int AdultNote = 1155;
constexpr int Adult = 1158;
constexpr int SaveProfile = 1177;
constexpr int LoadProfile = 1176;
constexpr int BuildAndGo = 1097;
// Keyword check page
constexpr int KeywordCheckLabel = 1174;
constexpr int KeywordCheckField = 1175;
constexpr int KeywordCheckSites = 1164;
constexpr int Check = 1166;
}  // namespace ctl

enum class ControlKind {
    Label,
    Edit,
    MultiLineEdit,
    List,
    MultiList,
    Button,
    CheckBox,
    Toggle,  // a push button that stays down
    GroupFrame,
    Picture,
    StatusField,
};

struct ControlInfo {
    int id;
    int page;  // -1: outside the pages, always visible
    ControlKind kind;
    const char* templateText;
};

constexpr int kPageCount = 7;
constexpr int kCatalogueLines = 52;

std::span<const ControlInfo> MainWindowControls();
const ControlInfo* FindMainWindowControl(int id);
// Control set by catalogue line `line` (1..45); 0 for an ignored line.
int CatalogueLineControl(int line);

inline constexpr const char* kMainWindowCaption = "Quorvantix for Windows";

class Form;

// Sets the window's template texts, list boxes, caption and status field.
void InitMainWindowForm(Form& form);

// Shows the controls of `page` and hides those of every other page; the
// controls outside the pages are not touched.
void ShowPage(Form& form, int page);

}  // namespace qv
