/*
 * Holds the built-in keyword groups as static arrays of string views and presents them as a fixed
 * table of 54 spans. BuiltInKeywordGroups returns a span over that table. LookUpArray::Build
 * copies the spans, not the words, into its vector, so every view it holds points into static
 * storage that lasts as long as the program. Each group's length comes from its initializer, so a
 * word can be added to a group with no other change.
 */
#include "state/LookUpArray.h"

#include <array>

namespace qv {

namespace {
// The groups in table order. The odd spellings ("COKPIT", "PHOTGRAPH", ...)
// are data: a keyword matches the words as they are spelled here.
// clang-format off
constexpr std::string_view kGroup1[] = {"AIRCRAFT", "PLANE", "WING", "JET", "AIRLINE", "PROPELLER", "FUSELAGE", "AIRFOIL", "COKPIT"};
constexpr std::string_view kGroup2[] = {"APPLIANCES", "REFRIGERATOR", "DISHWASHER", "DRYER", "COFFEE", "MIXER", "BLENDER", "FREEZER", "MICROWAVE"};
constexpr std::string_view kGroup3[] = {"BAKKIES"};
constexpr std::string_view kGroup4[] = {"BEAUTY CARE"};
constexpr std::string_view kGroup5[] = {"BOATS", "ANCHOR", "HELM", "GALLEY", "TILLER", "SAIL", "MAST", "NAUTICAL", "MARINE", "WHARF", "LIGHTHOUSE"};
constexpr std::string_view kGroup6[] = {"BOOKS", "LIBRARY", "STORY", "HOW-TO", "BOOKSTORE", "REFERENCE", "TEXTBOOK"};
constexpr std::string_view kGroup7[] = {"BUILDING", "CONSTRUCTION", "ARCHITECTURE"};
// Short entries such as INC and CO. are kept exactly as written, period included.
constexpr std::string_view kGroup8[] = {"BUSINESS", "COMMERCE", "COMPANY", "INC", "CO.", "STORE", "OPPORTUNITY", "ACCOUNTING", "SALES", "CONSULT"};
constexpr std::string_view kGroup9[] = {"CAMPING", "TENT", "CAMP"};
constexpr std::string_view kGroup10[] = {"CARAVANS"};
// CARTERER and CATER are separate entries beside CATERING, and each spelling counts as its own
// word.
constexpr std::string_view kGroup11[] = {"CATERING", "FOOD", "CARTERER", "CATER", "PARTY"};
constexpr std::string_view kGroup12[] = {"CLOTHING", "TEXTILES"};
constexpr std::string_view kGroup13[] = {"COINS", "CURRENCY", "MONEY"};
constexpr std::string_view kGroup14[] = {"COMPUTER HARDWARE", "SYSTEMS", "HARDWARE", "HARD DRIVE", "PRINTER", "MONITOR", "DISK DRIVE"};
constexpr std::string_view kGroup15[] = {"COMPUTER SOFTWARE", "SOFTWARE", "PROGRAM", "SPREADSHEET", "WORD PROCESSOR", "DATABASE", "OPERATING SYSTEM"};
constexpr std::string_view kGroup16[] = {"COPIERS", "XEROX"};
constexpr std::string_view kGroup17[] = {"ELECTRICITY"};
constexpr std::string_view kGroup18[] = {"ELECTRONICS"};
constexpr std::string_view kGroup19[] = {"FLATS", "APARTMENT", "TOWNHOUSES"};
constexpr std::string_view kGroup20[] = {"FURNITURE"};
constexpr std::string_view kGroup21[] = {"GARDENING"};
constexpr std::string_view kGroup22[] = {"HANDCRAFT"};
constexpr std::string_view kGroup23[] = {"HIFI", "STEREO"};
constexpr std::string_view kGroup24[] = {"HOLIDAY", "HOLIDAY ACCOMODATION"};
constexpr std::string_view kGroup25[] = {"HOUSES", "REALATOR", "INTERIOR DECORATING"};
constexpr std::string_view kGroup26[] = {"JEWELLERY", "JEWELRY", "RING", "NECKLACE", "BROOCH", "WATCH", "PENDANT", "BRACELET", "CHARM"};
constexpr std::string_view kGroup27[] = {"JOBS", "HELP WANTED", "CLASSIFIED"};
constexpr std::string_view kGroup28[] = {"LIFTS", "ELEVATOR", "DUMBWAITER"};
constexpr std::string_view kGroup29[] = {"LIVESTOCK", "SWINE", "CHICKEN", "COW", "BULL", "BOAR", "SOW", "EWE", "RAM", "SHEEP", "POULTRY", "EMU", "HORSE", "MARE", "DAME", "STUD", "STALLION"};
constexpr std::string_view kGroup30[] = {"MACHINERY"};
constexpr std::string_view kGroup31[] = {"MEDICAL AIDS", "PACEMAKER"};
// PERSONAL here and PERSONALS in group 34 are distinct entries in different groups. Because group
// order decides the match, moving either group can change where a keyword lands.
constexpr std::string_view kGroup32[] = {"GENERAL", "MISCELLANEOUS", "MISC", "OTHER", "PERSONAL"};
constexpr std::string_view kGroup33[] = {"PAINTINGS", "ART"};
constexpr std::string_view kGroup34[] = {"PERSONALS", "PERSONAL AD"};
constexpr std::string_view kGroup35[] = {"PHOTGRAPH", "LENS", "FLASH BULB", "SLR"};
constexpr std::string_view kGroup36[] = {"PLUMBING", "PIPE", "PVC", "LEAD", "COPPER"};
constexpr std::string_view kGroup37[] = {"POOLS"};
constexpr std::string_view kGroup38[] = {"POTTERY", "KILN"};
constexpr std::string_view kGroup39[] = {"SANITARYWARE"};
constexpr std::string_view kGroup40[] = {"SAUNA"};
constexpr std::string_view kGroup41[] = {"SECURITY", "ALARM"};
constexpr std::string_view kGroup42[] = {"SPARE PARTS", "JUNK"};
constexpr std::string_view kGroup43[] = {"SPECIAL SERVICES"};
// S.C.U.B.A. and SCUBA are separate entries, as are the dotted and plain forms of CAD and CAM in
// group 53.
constexpr std::string_view kGroup44[] = {"SPORTS", "VOLLYEBALL", "TENNIS", "SCUBA", "S.C.U.B.A.", "HOCKEY", "SOCCER", "BASKETBALL", "FOOTBAL", "LACROSSE", "SURFING", "ROLLERBLADE", "SKATING", "SKI", "CYCLING"};
constexpr std::string_view kGroup45[] = {"STAMPS"};
constexpr std::string_view kGroup46[] = {"STANDS"};
constexpr std::string_view kGroup47[] = {"TV"};
constexpr std::string_view kGroup48[] = {"TRAILER", "MOBILE HOME"};
constexpr std::string_view kGroup49[] = {"TUITION", "FINANCIAL AID", "EDUCATION"};
constexpr std::string_view kGroup50[] = {"VIDEO"};
constexpr std::string_view kGroup51[] = {"WEDDING"};
constexpr std::string_view kGroup52[] = {"RECREATION", "ENTERTAINMENT", "GAMES", "MUSIC", "HOBBIES"};
// ELECTRONIC here differs from ELECTRONICS in group 18 by one letter and sits in a later group.
constexpr std::string_view kGroup53[] = {"TECHNICAL", "ENGINEER", "CAD", "C.A.D.", "CAM", "C.A.M.", "ELECTRONIC"};
// A new group must also be listed in kGroups, and the count 54 must be raised. With fewer than 54
// initializers, the remaining spans would be value-initialized as empty groups; with more, the
// code would not compile.
constexpr std::string_view kGroup54[] = {"GOVERNMENT", "MILITARY", "FEDERAL", "GOVT", "GOV'T"};
// clang-format on

const std::array<KeywordGroup, 54> kGroups{
    {kGroup1,  kGroup2,  kGroup3,  kGroup4,  kGroup5,  kGroup6,  kGroup7,  kGroup8,  kGroup9,
     kGroup10, kGroup11, kGroup12, kGroup13, kGroup14, kGroup15, kGroup16, kGroup17, kGroup18,
     kGroup19, kGroup20, kGroup21, kGroup22, kGroup23, kGroup24, kGroup25, kGroup26, kGroup27,
     kGroup28, kGroup29, kGroup30, kGroup31, kGroup32, kGroup33, kGroup34, kGroup35, kGroup36,
     kGroup37, kGroup38, kGroup39, kGroup40, kGroup41, kGroup42, kGroup43, kGroup44, kGroup45,
     kGroup46, kGroup47, kGroup48, kGroup49, kGroup50, kGroup51, kGroup52, kGroup53, kGroup54}};
}  // namespace

// Returns a view of the whole static table in the order above. Nothing writes to the table, so the
// view stays valid.
std::span<const KeywordGroup> BuiltInKeywordGroups() {
    return kGroups;
}

// Replaces the table's contents with the 54 built-in spans. Calling it twice still leaves 54, not
// 108.
void LookUpArray::Build() {
    groups_.assign(kGroups.begin(), kGroups.end());
}

}  // namespace qv
