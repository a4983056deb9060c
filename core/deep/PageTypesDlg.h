#pragma once
// The page-type chooser that opens when the "Deep Submission" toggle goes
// down: seven page types to tick and five unused boxes.
#include <array>
#include <string>

#include "ui/DialogModel.h"

namespace qv {

namespace page_types_ctl {
struct Box {
    int id;
    const char* caption;  // "Unused" boxes add nothing and are disabled
    bool used;
};
inline constexpr std::array<Box, 12> kBoxes{{{1074, "HTM*", true},
                                             {1076, "SHTM*", true},
                                             {1079, "CFM", true},
                                             {1101, "ASP", true},
                                             {1082, "HTX", true},
                                             {1085, "MV", true},
                                             {1088, "PHP3", true},
                                             {1103, "Unused", false},
                                             {1091, "Unused", false},
                                             {1095, "Unused", false},
                                             {1098, "Unused", false},
                                             {1106, "Unused", false}}};
}  // namespace page_types_ctl

class CPageTypesDlg : public DialogModel {
public:
    CPageTypesDlg();
    std::string Kind() const override { return "CPageTypesDlg"; }

    // In: the current page types; after OK: the chosen ones.
    std::string PageTypes;

    void OnInitDialog() override;
    void OnCommand(int id) override;
};

}  // namespace qv
