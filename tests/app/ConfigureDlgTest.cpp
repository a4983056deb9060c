/*
 * Tests the configuration dialog as opened through RunConfigureDialog, with a scripted UI that
 * hands each queued callback the open dialog. The fixture points paths at a temporary directory
 * and sets the vendor SMTP server in both the branding table and the settings. It also sets
 * default speed and proxy values and loads five sites: four whose types have boxes and one whose
 * code matches no box. Callbacks tick boxes, type text and send IDOK through Save. Afterwards the
 * tests inspect the global settings, the file written on save and the main form's site lists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Config.h"
#include "app/ConfigureDlg.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"
#include "state/SiteRecord.h"

namespace qv {
namespace {

namespace cc = configure_ctl;

class ConfigureDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramPaths(program.state, dir.path());
        // Branding[0] later appears in the main window caption. With the server equal to
        // Branding[5], the dialog opens with the custom-server box unticked.
        program.state.Branding[0] = "Product";
        program.state.Branding[5] = "mail.vendor.example";
        g.SmtpServer = "mail.vendor.example";
        g.ConnectionSpeed = 128;
        g.ProxyServer = "NO_PROXY";
        g.ProxyPort = "0";
        // DF matches no box, so that site stays available whichever types are chosen.
        for (auto [type, name] : {std::pair{"SE", "Engine One"},
                                  {"SE", "Engine Two"},
                                  {"DR", "Directory"},
                                  {"WN", "New Today"},
                                  {"DF", "Untyped Site"}}) {
            auto record = std::make_unique<SiteRecord>();
            record->Fields[field::Name] = name;
            record->TypeCode = type;
            program.sites.Add(std::move(record));
        }
    }

    // Opens the dialog through RunConfigureDialog; `user` acts on the open
    // dialog and returns the code it ends with unless the model has ended.
    void Run(std::function<int(CConfigureDlg&)> user) {
        // The cast relies on the queued dialog being the one RunConfigureDialog opens.
        ui.QueueDialog([user](DialogModel& m) { return user(static_cast<CConfigureDlg&>(m)); });
        RunConfigureDialog(program);
    }
    // Sets the box state first and then sends the command, as a real click would, so the handler
    // sees the new state.
    static void Click(CConfigureDlg& d, int id, bool checked) {
        d.GetForm().SetChecked(id, checked);
        d.OnCommand(id);
    }
    static void Save(CConfigureDlg& d) { d.OnCommand(IDOK); }
    std::vector<std::string> SavedLines() {
        std::string text = test::ReadFileOrEmpty(dir.File("spider.cfg"));
        std::vector<std::string> lines;
        // Only lines ended by CR LF are collected, and an unterminated tail is dropped.
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    test::TempDir dir;
    test::ScriptedUi ui;
    FakeClock clock;
    Program program{ui, clock};
    GlobalRecord& g = program.state.Global;
};

TEST_F(ConfigureDlgTest, OpensWithTheTemplateTextsAndTheCurrentSettings) {
    // A leading space and a stored order that differs from the boxes still tick the matching
    // boxes.
    g.SiteTypes = " DR SE WN";
    g.ProxyServer = "proxy.example.org";
    g.ProxyPort = "3128";
    g.SmtpServer = "smtp.mine.example";
    Run([](CConfigureDlg& d) {
        const Form& f = d.GetForm();
        EXPECT_EQ("Select", f.Caption());
        EXPECT_EQ("Save", f.Text(cc::Save));
        EXPECT_EQ("Choose Connection Speed:", f.Text(cc::SpeedLabel));
        EXPECT_EQ("< 28.8 kbps", f.Text(cc::Speed28));
        EXPECT_EQ("28.8 to 128 kbps", f.Text(cc::Speed128));
        EXPECT_EQ("> 128 kbps", f.Text(cc::Speed256));
        EXPECT_EQ("Display Only ...", f.Text(cc::SiteTypesLabel));
        EXPECT_EQ("Port:", f.Text(cc::PortLabel));
        // Labels follow the order of the codes AW CS DR LA LP MO SE WC WN, so DR, SE and WN are
        // boxes 2, 6 and 8.
        const char* labels[] = {"Award Sites",    "Classifieds", "Directory",
                                "List Announce",  "Link Pages",  "Media Outlets",
                                "Search Engines", "What's Cool", "What's New"};
        const bool ticked[] = {false, false, true, false, false, false, true, false, true};
        for (std::size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(labels[i], f.Text(cc::SiteTypeBoxes[i]));
            EXPECT_EQ(ticked[i], f.Checked(cc::SiteTypeBoxes[i])) << labels[i];
        }
        // 128 shows as the middle box.
        EXPECT_TRUE(f.Checked(cc::Speed128));
        EXPECT_FALSE(f.Checked(cc::Speed28) || f.Checked(cc::Speed256));
        // A server other than the vendor's opens ticked, filled in and editable.
        EXPECT_TRUE(f.Checked(cc::CustomSmtpBox));
        EXPECT_EQ("smtp.mine.example", f.Text(cc::SmtpServerEdit));
        EXPECT_TRUE(f.Enabled(cc::SmtpServerEdit));
        EXPECT_TRUE(f.Checked(cc::ProxyBox));
        EXPECT_EQ("proxy.example.org", f.Text(cc::ProxyHostEdit));
        EXPECT_EQ("3128", f.Text(cc::ProxyPortEdit));
        return IDCANCEL;
    });
}

TEST_F(ConfigureDlgTest, VendorServerAndNoProxyOpenUnticked) {
    Run([](CConfigureDlg& d) {
        const Form& f = d.GetForm();
        EXPECT_FALSE(f.Checked(cc::CustomSmtpBox));
        EXPECT_EQ("", f.Text(cc::SmtpServerEdit));
        EXPECT_FALSE(f.Enabled(cc::SmtpServerEdit));
        EXPECT_FALSE(f.Checked(cc::ProxyBox));
        EXPECT_EQ("", f.Text(cc::ProxyHostEdit));
        EXPECT_EQ("", f.Text(cc::ProxyPortEdit));
        // The proxy fields stay usable either way.
        EXPECT_TRUE(f.Enabled(cc::ProxyHostEdit) && f.Enabled(cc::PortLabel) && f.Enabled(cc::ProxyPortEdit));
        return IDCANCEL;
    });
}

TEST_F(ConfigureDlgTest, SpeedBoxesAreOneChoice) {
    struct Case {
        int32_t stored;
        int shownBox;
    };
    // Only 128 and 256 have their own boxes; 28, 0 and a directly stored 56 all show the lowest
    // box.
    for (Case c : {Case{128, cc::Speed128}, Case{256, cc::Speed256}, Case{28, cc::Speed28},
                   Case{0, cc::Speed28}, Case{56, cc::Speed28}}) {
        SCOPED_TRACE(c.stored);
        g.ConnectionSpeed = c.stored;
        // Captures c by reference, which is valid because the callback runs inside Run.
        Run([&](CConfigureDlg& d) {
            for (int box : {cc::Speed28, cc::Speed128, cc::Speed256})
                EXPECT_EQ(box == c.shownBox, d.GetForm().Checked(box));
            // Ticking one box unticks the other two.
            Click(d, cc::Speed256, true);
            EXPECT_TRUE(d.GetForm().Checked(cc::Speed256));
            EXPECT_FALSE(d.GetForm().Checked(cc::Speed28) || d.GetForm().Checked(cc::Speed128));
            // Clicking the ticked box again leaves it ticked.
            Click(d, cc::Speed256, false);
            EXPECT_TRUE(d.GetForm().Checked(cc::Speed256));
            Click(d, cc::Speed28, true);
            EXPECT_FALSE(d.GetForm().Checked(cc::Speed256));
            return IDCANCEL;
        });
    }
    // Still 56 from the last case, since every run ended with IDCANCEL and no save.
    EXPECT_EQ(56, g.ConnectionSpeed) << "Cancel changes nothing";
}

TEST_F(ConfigureDlgTest, SpeedZeroSavedUntouchedBecomes28) {
    // 0 shows the lowest box, so saving it untouched stores 28, which appears at index 9 of the
    // saved lines.
    g.ConnectionSpeed = 0;
    Run([](CConfigureDlg& d) {
        Save(d);
        return IDCANCEL;
    });
    EXPECT_EQ(28, g.ConnectionSpeed);
    EXPECT_EQ("28", SavedLines().at(9));
}

TEST_F(ConfigureDlgTest, ASpeedOf56ReadFromTheFileShowsAsTheMiddleBox) {
    // ReadConfig turns 56 into 128 before the dialog opens, so the middle box is ticked and the
    // save keeps 128.
    WriteWholeFile(dir.File("spider.cfg"),
                   "s\r\nA\r\nB\r\nC\r\nD\r\nE\r\nF\r\nInternet Explorer\r\nSE\r\n56\r\n\r\n");
    ASSERT_EQ(1, ReadConfig(program));
    Run([](CConfigureDlg& d) {
        EXPECT_TRUE(d.GetForm().Checked(cc::Speed128));
        Save(d);
        return IDCANCEL;
    });
    EXPECT_EQ(128, g.ConnectionSpeed);
}

TEST_F(ConfigureDlgTest, UntickingEveryTypeLeavesOnlyUntypedSites) {
    // A chosen site whose type is no longer shown must leave the chosen list too.
    program.MainForm().List(ctl::ChosenSites).Add("Engine One");
    Run([](CConfigureDlg& d) {
        for (int box : cc::SiteTypeBoxes) Click(d, box, false);
        Save(d);
        return IDCANCEL;
    });
    // No ticked codes leaves a single space, not an empty string. Only the DF site stays
    // available, and the caption counts that one site.
    EXPECT_EQ(" ", g.SiteTypes);
    EXPECT_EQ(" ", SavedLines().at(8));
    EXPECT_EQ(std::vector<std::string>{"Untyped Site"}, program.MainForm().List(ctl::AvailableSites).Items());
    EXPECT_EQ(0, program.MainForm().List(ctl::ChosenSites).Count());
    EXPECT_EQ("Product 1 Sites Processed and Available", program.MainForm().Caption());
}

TEST_F(ConfigureDlgTest, TickedBoxesGiveTheirCodesInTableOrder) {
    g.SiteTypes = " WN DR";
    Run([](CConfigureDlg& d) {
        for (std::size_t i = 0; i < cc::SiteTypeBoxes.size(); ++i)
            Click(d, cc::SiteTypeBoxes[i], i == 6 || i == 2);
        Save(d);
        return IDCANCEL;
    });
    // The saved string is a space followed by each ticked code and a space, in box order, so two
    // codes give " DR SE " whatever order was stored.
    EXPECT_EQ(" DR SE ", g.SiteTypes);
    // Available sites come out in name order, not in the order they were added.
    EXPECT_EQ((std::vector<std::string>{"Directory", "Engine One", "Engine Two", "Untyped Site"}),
              program.MainForm().List(ctl::AvailableSites).Items());
}

TEST_F(ConfigureDlgTest, CustomServerEqualToTheVendorsIsStoredAsTheVendorsAndShownUnticked) {
    // Typing the vendor's server under the custom box stores it, and the next open treats it as
    // not custom.
    Run([](CConfigureDlg& d) {
        Click(d, cc::CustomSmtpBox, true);
        EXPECT_TRUE(d.GetForm().Enabled(cc::SmtpServerEdit));
        d.GetForm().SetText(cc::SmtpServerEdit, "mail.vendor.example");
        Save(d);
        return IDCANCEL;
    });
    EXPECT_EQ("mail.vendor.example", g.SmtpServer);
    Run([](CConfigureDlg& d) {
        EXPECT_FALSE(d.GetForm().Checked(cc::CustomSmtpBox));
        EXPECT_EQ("", d.GetForm().Text(cc::SmtpServerEdit));
        return IDCANCEL;
    });
}

TEST_F(ConfigureDlgTest, OwnServerIsKeptAndUntickingReturnsToTheVendors) {
    Run([](CConfigureDlg& d) {
        Click(d, cc::CustomSmtpBox, true);
        d.GetForm().SetText(cc::SmtpServerEdit, "smtp.mine.example:2525");
        Save(d);
        return IDCANCEL;
    });
    EXPECT_EQ("smtp.mine.example:2525", g.SmtpServer);
    Run([](CConfigureDlg& d) {
        // Unticking puts the vendor server back in place of the saved one.
        Click(d, cc::CustomSmtpBox, false);
        Save(d);
        return IDCANCEL;
    });
    EXPECT_EQ("mail.vendor.example", g.SmtpServer);
}

TEST_F(ConfigureDlgTest, BothValidationMessagesKeepTheDialogOpen) {
    // A custom box with an empty server gives the SMTP message. A proxy with a host but no port,
    // then a port but no host, each give the proxy message. Only when both are filled does the
    // save end the dialog.
    Run([&](CConfigureDlg& d) {
        Click(d, cc::CustomSmtpBox, true);
        Save(d);
        EXPECT_FALSE(d.Ended());
        d.GetForm().SetText(cc::SmtpServerEdit, "smtp.mine.example");
        Click(d, cc::ProxyBox, true);
        d.GetForm().SetText(cc::ProxyHostEdit, "proxy.example.org");
        Save(d);
        EXPECT_FALSE(d.Ended());
        d.GetForm().SetText(cc::ProxyHostEdit, "");
        d.GetForm().SetText(cc::ProxyPortEdit, "8080");
        Save(d);
        EXPECT_FALSE(d.Ended());
        d.GetForm().SetText(cc::ProxyHostEdit, "proxy.example.org");
        Save(d);
        EXPECT_TRUE(d.Ended());
        return IDCANCEL;
    });
    // One message for each refused save, in order.
    ASSERT_EQ(3u, ui.messages.size());
    EXPECT_EQ(kNoSmtpServerMessage, ui.messages[0].text);
    EXPECT_EQ(kNoProxyMessage, ui.messages[1].text);
    EXPECT_EQ(kNoProxyMessage, ui.messages[2].text);
    // The validation messages carry no icon.
    EXPECT_EQ(MessageIcon::None, ui.messages[0].icon);
    EXPECT_EQ("proxy.example.org", g.ProxyServer);
    EXPECT_EQ("8080", g.ProxyPort);
    EXPECT_EQ("proxy.example.org", SavedLines().at(10));
}

TEST_F(ConfigureDlgTest, UntickedProxyIsStoredEmptyWithPortZeroAndReadsBackAsNoProxy) {
    // An unticked proxy saves an empty host and port "0", and reading the file back gives NO_PROXY
    // through the empty-host rule.
    g.ProxyServer = "proxy.example.org";
    g.ProxyPort = "3128";
    Run([](CConfigureDlg& d) {
        Click(d, cc::ProxyBox, false);
        Save(d);
        return IDCANCEL;
    });
    EXPECT_EQ("", g.ProxyServer);
    EXPECT_EQ("0", g.ProxyPort);
    std::vector<std::string> lines = SavedLines();
    ASSERT_EQ(15u, lines.size());
    EXPECT_EQ("", lines[10]);
    EXPECT_EQ("0", lines[11]);
    ASSERT_EQ(1, ReadConfig(program));
    EXPECT_EQ("NO_PROXY", g.ProxyServer);
}

TEST_F(ConfigureDlgTest, CancelChangesNothingAndWritesNothing) {
    g.SiteTypes = "SE";
    // Ending with IDCANCEL and no Save leaves settings and site lists untouched and creates no
    // file.
    Run([](CConfigureDlg& d) {
        for (int box : cc::SiteTypeBoxes) Click(d, box, false);
        Click(d, cc::Speed256, true);
        return IDCANCEL;
    });
    EXPECT_EQ("SE", g.SiteTypes);
    EXPECT_EQ(128, g.ConnectionSpeed);
    EXPECT_FALSE(FileExists(dir.File("spider.cfg")));
    EXPECT_EQ(0, program.MainForm().List(ctl::AvailableSites).Count());
}

TEST_F(ConfigureDlgTest, AFailedWriteIsReportedAndTheListsAreStillRefreshed) {
    // The write fails on a missing directory, yet the save still refills the available list with
    // all five sites.
    program.state.ConfigPath = dir.File("gone/spider.cfg");
    Run([](CConfigureDlg& d) {
        Save(d);
        return IDCANCEL;
    });
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(MessageIcon::Stop, ui.messages[0].icon);
    EXPECT_EQ(5, program.MainForm().List(ctl::AvailableSites).Count());
}

}  // namespace
}  // namespace qv
