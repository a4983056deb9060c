#pragma once
// The Configure dialog ("Select"): connection speed, the site types offered
// for selection, a mail server of the user's own and a proxy. "Save" checks
// the entries and ends with OK; RunConfigureDialog then stores them.
#include <array>
#include <cstdint>
#include <string>

#include "ui/DialogModel.h"

namespace qv {

struct Program;
class Ui;

namespace configure_ctl {
constexpr int Save = IDOK;
constexpr int SpeedLabel = 1104;
constexpr int Speed28 = 1107;
constexpr int Speed128 = 1109;
constexpr int Speed256 = 1111;
constexpr int SiteTypesLabel = 1192;
// The site-type boxes in the order of the codes AW CS DR LA LP MO SE WC WN.
inline constexpr std::array<int, 9> SiteTypeBoxes{1046, 1055, 1061, 1057, 1059, 1063, 1065, 1067, 1069};
constexpr int CustomSmtpBox = 1086;
constexpr int SmtpServerEdit = 1080;
constexpr int ProxyBox = 1093;
constexpr int ProxyHostEdit = 1089;
constexpr int PortLabel = 1113;
constexpr int ProxyPortEdit = 1115;
}  // namespace configure_ctl

inline constexpr const char* kNoSmtpServerMessage =
    "You have elected to use your own SMTP server, but have not entered a valid servername.";
inline constexpr const char* kNoProxyMessage =
    "You have elected to use a PROXY server, but have not entered a valid servername / port combination.";

class CConfigureDlg : public DialogModel {
public:
    explicit CConfigureDlg(Ui& ui);
    std::string Kind() const override { return "CConfigureDlg"; }

    // Set by the caller before the dialog opens; read after OK.
    int32_t Speed = 0;         // 28, 128 or 256 (anything else opens as 28)
    std::string SiteTypeText;  // codes separated by blanks
    std::string ProxyHost;     // empty: no proxy
    std::string ProxyPort;
    std::string CustomSmtp;  // empty: the distributor's mail server

    void OnInitDialog() override;
    void OnCommand(int id) override;

private:
    void ChooseSpeed(int32_t speed);
    void Save();

    Ui& ui_;
};

// The main window's "Configure": shows the dialog with the current settings
// and, after "Save", stores them in Global, writes spider.cfg and refills the
// available sites by the new filter. Cancel changes nothing.
void RunConfigureDialog(Program& program);

}  // namespace qv
