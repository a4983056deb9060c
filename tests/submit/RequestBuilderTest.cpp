/*
 * Tests how BuildSiteRequest turns a SiteRecord and the profile values into a request URL, body
 * and headers for GET, POST and mail sites. They also cover how values are escaped, how a category
 * is picked (typed keyword, smart match, default or the chooser dialog) and when a site is dropped
 * or left out. The fixture fills the profile values that most expectations read. Table-driven
 * tests clear the site list for each case and restore the profile values afterwards, so no case
 * sees another's edits. A last group checks FormEscape and PlusBlanks on their own.
 */
#include <functional>

#include "MatchFixture.h"
#include "submit/CaptureProfile.h"
#include "submit/CategoryMatchDlg.h"
#include "submit/RequestBuilder.h"

namespace qv {
namespace {

// The form-encoded text of the URL the fixture stores in value 18; expectations append it
// unchanged, which shows that value 18 is sent as stored and not escaped a second time.
constexpr const char* kUrl = "http%3A%2F%2Fwww.example.com%2Fa%2Db";
// The header block expected for a POST site whose form page field the case does not set: no
// Referer line, and a Content-type line that a GET request never gets.
constexpr const char* kPostHeaders =
    "Pragma: no-cache\r\nContent-type: application/x-www-form-urlencoded\r\n";

class RequestBuilderTest : public test::MatchFixture {
protected:
    // Value 18 is stored already encoded, as a captured URL would be. Values 21 and 22 are the
    // first and last name, and the name cases expect them to be joined as "Ann Lee".
    RequestBuilderTest() {
        V(18) = EncodeFormValue("http://www.example.com/a-b");
        V(19) = "ann@example.com";
        V(21) = "Ann";
        V(22) = "Lee";
    }
};

// One row of the table: a trace label, a setup that edits the fresh site and the live profile
// values, and the exact URL, body and headers expected.
struct BuildCase {
    const char* what;
    std::function<void(SiteRecord&, std::array<std::string, kProfileValueCount>&)> setup;
    std::string url, body, headers;
};

// One site per case: its method and action URL come from the setup; only the
// fields a case sets are used, every other field holds " ".
TEST_F(RequestBuilderTest, BuildsTheRequestOfEachKindOfSite) {
    using Values = std::array<std::string, kProfileValueCount>;
    // GET sites without a form page expect an empty Referer line and no Content-type line.
    const std::string get = "Pragma: no-cache\r\nReferer: \r\n";
    const BuildCase cases[] = {
        {"keyword list with a colon: all keywords at once, fields 4 to 15 unused",
         [](SiteRecord& s, Values& v) {
             s.Fields[3] = "GET";
             // The name sent is the text before the colon minus its last character, so "kw :"
             // gives "kw" (the same rule gives "keys" from "keys+:" and "Keyword" from
             // "Keywords:"). Each keyword that is set is sent followed by '+', which yields
             // "seo+web design+sixth+".
             s.Fields[4] = "kw :";
             // Set only to show that the other keyword fields are ignored once field 4 holds the
             // colon form.
             s.Fields[5] = "k6";
             s.Fields[18] = "url";
             // A fixed query that starts with '?' is appended straight to the action URL, and the
             // pairs follow it with '&'.
             s.Fields[33] = "?lang=en";
             v[0] = "seo";
             v[2] = "web design";
             v[5] = "sixth";
         },
         std::string("http://host/cgi?lang=en&kw=seo+web design+sixth+&url=") + kUrl, " ", get},
        {"'keys+:' names the field 'keys'",
         [](SiteRecord& s, Values& v) {
             s.Fields[3] = "POST";
             s.Fields[4] = "keys+:";
             s.Fields[33] = " ";
             v[15] = "last";
         },
         "http://host/cgi", "keys=last+", kPostHeaders},
        {"without a colon index 4 pairs with keyword 5; keywords 1 to 4 are not sent",
         [](SiteRecord& s, Values& v) {
             s.Fields[3] = "POST";
             // Without a colon, field 4 is a single keyword field paired with keyword value 4,
             // here "k5"; the loop fills all sixteen values to show that the others are not sent.
             s.Fields[4] = "kw5";
             s.Fields[33] = " ";
             for (int i = 0; i < 16; ++i) v[static_cast<size_t>(i)] = "k" + std::to_string(i + 1);
         },
         "http://host/cgi", "kw5=k5", kPostHeaders},
        {"first and last name in one field",
         [](SiteRecord& s, Values&) {
             s.Fields[3] = "POST";
             // When the first-name and last-name fields share a name, the first-name field sends
             // "Ann+Lee" and the last-name field still sends "Lee".
             s.Fields[21] = "name";
             s.Fields[22] = "name";
             s.Fields[33] = " ";
         },
         "http://host/cgi", "name=Ann+Lee&name=Lee", kPostHeaders},
        {"street with city",
         [](SiteRecord& s, Values& v) {
             s.Fields[3] = "GET";
             s.Fields[23] = "addr";
             s.Fields[33] = "?x=1";
             // The street value gets the city value 24 appended after a blank, and each blank
             // becomes '+' in the URL.
             v[23] = "1 Main St";
             v[24] = "Springfield";
         },
         "http://host/cgi?x=1&addr=1+Main+St+Springfield", " ", get},
        {"street without city",
         [](SiteRecord& s, Values& v) {
             s.Fields[3] = "GET";
             s.Fields[23] = "addr";
             s.Fields[33] = "?x=1";
             // With value 24 left as the fixture has it, nothing is appended after the street.
             v[23] = "1 Main St";
         },
         "http://host/cgi?x=1&addr=1+Main+St", " ", get},
        {"POST with a query in the action URL and ' ' as fixed query",
         [](SiteRecord& s, Values&) {
             // No method is set here, so the site keeps AddSite's default, which these
             // expectations treat as POST. The query of the action URL moves into the body ahead
             // of the fixed query " ", which gives "a=1 &url=".
             s.Fields[2] = "http://host/cgi?a=1";
             s.Fields[18] = "url";
             // The form page becomes the Referer header.
             s.Fields[31] = "http://host/form.html";
             s.Fields[33] = " ";
         },
         std::string("http://host/cgi"), std::string("a=1 &url=") + kUrl,
         "Pragma: no-cache\r\nReferer: http://host/form.html\r\nContent-type: "
         "application/x-www-form-urlencoded\r\n"},
        {"POST with ' ' as fixed query starts with the first field's name",
         [](SiteRecord& s, Values&) {
             s.Fields[18] = "url";
             s.Fields[19] = "email";
             // With " " as fixed query, the body starts with the first field's name and has no
             // leading '&'.
             s.Fields[33] = " ";
         },
         "http://host/cgi", std::string("url=") + kUrl + "&email=ann@example.com", kPostHeaders},
        {"POST fixed query opens the body",
         [](SiteRecord& s, Values&) {
             s.Fields[19] = "email";
             s.Fields[33] = "lang=en";
         },
         "http://host/cgi", "lang=en&email=ann@example.com", kPostHeaders},
        {"GET to an AltaVista site gets the question mark",
         [](SiteRecord& s, Values&) {
             // The site name contains "AltaVista", so a '?' is put before a fixed query that lacks
             // one.
             s.Fields[0] = "AltaVista Add URL";
             s.Fields[3] = "GET";
             s.Fields[19] = "email";
             s.Fields[33] = "ad=1";
         },
         "http://host/cgi?ad=1&email=ann@example.com", " ", get},
        {"the same site with the mark already there",
         [](SiteRecord& s, Values&) {
             s.Fields[0] = "AltaVista Add URL";
             s.Fields[3] = "GET";
             s.Fields[19] = "email";
             // A '?' already present is not doubled.
             s.Fields[33] = "?ad=1";
         },
         "http://host/cgi?ad=1&email=ann@example.com", " ", get},
        {"Lycos too, but only as spelled",
         [](SiteRecord& s, Values&) {
             s.Fields[0] = "Lycos Top 5%";
             s.Fields[3] = "GET";
             s.Fields[31] = "http://host/add.html";
             s.Fields[33] = "ad=1";
         },
         "http://host/cgi?ad=1", " ", "Pragma: no-cache\r\nReferer: http://host/add.html\r\n"},
        {"any other GET site takes the fixed query as it is",
         [](SiteRecord& s, Values&) {
             s.Fields[0] = "Excite altavista";
             s.Fields[3] = "GET";
             s.Fields[19] = "email";
             s.Fields[33] = "ad=1";
         },
         "http://host/cgi"
         "ad=1&email=ann@example.com",
         " ", get},
        {"a form page of ' ' is still sent as the Referer",
         [](SiteRecord& s, Values&) {
             // The form page " " is sent as is, which leaves two blanks after "Referer:".
             s.Fields[31] = " ";
             s.Fields[33] = "a=1";
         },
         "http://host/cgi", "a=1",
         "Pragma: no-cache\r\nReferer:  \r\nContent-type: application/x-www-form-urlencoded\r\n"},
        {"GET without fixed query builds no URL",
         [](SiteRecord& s, Values&) {
             s.Fields[3] = "GET";
             s.Fields[19] = "email";
             // An empty fixed query on a GET site leaves URL and headers empty and the body " ".
             s.Fields[33] = "";
         },
         "", " ", ""},
        {"mail: one line per field, values with their blanks, address from the last colon",
         [](SiteRecord& s, Values& v) {
             s.Fields[2] = "mailto:add:submit@dir.example";
             s.Fields[3] = "MAILTO:";
             s.Fields[4] = "Keywords:";
             s.Fields[21] = "Name";
             s.Fields[22] = "Name";
             // Set after fields 21 and 22, yet the expected body lists Company first, so lines
             // follow field order and not setup order.
             s.Fields[20] = "Company";
             v[0] = "web design";
             v[20] = "Smith & Sons";
         },
         ":submit@dir.example", "Keyword=web design+\r\nCompany=Smith & Sons\r\nName=Ann Lee\r\nName=Lee\r\n",
         ""},
        {"an unknown method gets no request",
         [](SiteRecord& s, Values&) {
             // An unknown method still returns kRequestBuilt but leaves the URL, body and headers
             // empty.
             s.Fields[3] = "PUT";
             s.Fields[19] = "email";
         },
         "", "", ""},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        program.sites.Clear();
        // Setups edit the live profile values; the copy is put back after each case so none leaks
        // into the next.
        auto saved = program.state.ProfileValues;
        SiteRecord& site = AddSite("Plain Dir");
        c.setup(site, program.state.ProfileValues);
        EXPECT_EQ(kRequestBuilt, BuildSiteRequest(program, site));
        EXPECT_EQ(c.url, site.RequestUrl);
        EXPECT_EQ(c.body, site.RequestBody);
        EXPECT_EQ(c.headers, site.RequestHeaders);
        program.state.ProfileValues = saved;
    }
}

TEST_F(RequestBuilderTest, MailSitesGetTheirMethodNormalized) {
    // A method text that contains MAILTO is rewritten to "MAILTO" in the site's method field. The
    // address has no colon, so the URL stays empty.
    SiteRecord& site = AddSite("Mail Dir", "xMAILTOx", "submit@dir.example");
    site.Fields[19] = "From";
    EXPECT_EQ(kRequestBuilt, BuildSiteRequest(program, site));
    EXPECT_EQ("MAILTO", site.Fields[field::Method]);
    EXPECT_EQ("", site.RequestUrl);  // no colon in the address
    EXPECT_EQ("From=ann@example.com\r\n", site.RequestBody);
}

// Only the body is written (" "); a URL and headers left from an earlier build survive.
TEST_F(RequestBuilderTest, GetWithoutFixedQueryKeepsTheEarlierUrl) {
    SiteRecord& site = AddSite("Dir", "GET");
    site.Fields[33] = "";
    site.RequestUrl = "http://earlier/";
    site.RequestHeaders = "Pragma: no-cache\r\n";
    BuildSiteRequest(program, site);
    EXPECT_EQ("http://earlier/", site.RequestUrl);
    EXPECT_EQ("Pragma: no-cache\r\n", site.RequestHeaders);
    EXPECT_EQ(" ", site.RequestBody);
}

// A Referer of more than 300 characters pushes the POST headers past the cap, so they are cut to
// exactly 255 characters and the Content-type line is lost.
TEST_F(RequestBuilderTest, PostHeadersAreCutAt255Characters) {
    SiteRecord& site = AddSite("Dir");
    site.Fields[31] = "http://host/" + std::string(300, 'p');
    BuildSiteRequest(program, site);
    EXPECT_EQ(255u, site.RequestHeaders.size());
    EXPECT_EQ(0u, site.RequestHeaders.rfind("Pragma: no-cache\r\nReferer: http://host/ppp", 0));
}

TEST_F(RequestBuilderTest, FormValuesAreEscapedOnceAndMailBodiesNotAtAll) {
    // "C++" becomes "C%2B%2B" and "a=b" becomes "a%3Db". Keyword field "kw:" names the pair "k",
    // and each keyword is followed by '+'.
    V(0) = "C++";
    V(1) = "a=b";
    V(16) = "Line one\r\nline two #1 100%";
    V(20) = "Smith & Sons";
    // A single non-ASCII byte, which the form body sends as "%E9".
    V(26) =
        "Qu\xE9"
        "bec";
    SiteRecord& post = AddSite("Post Dir");
    post.Fields[4] = "kw:";
    for (int i : {16, 18, 20, 26}) post.Fields[static_cast<size_t>(i)] = "f" + std::to_string(i);
    post.Fields[33] = " ";
    ASSERT_EQ(kRequestBuilt, BuildSiteRequest(program, post));
    EXPECT_EQ(std::string("k=C%2B%2B+a%3Db+") + "&f16=Line+one%0D%0Aline+two+%231+100%25" + "&f18=" + kUrl +
                  "&f20=Smith+%26+Sons&f26=Qu%E9bec",
              post.RequestBody);

    // The same values in a mail body stay raw: blanks, '+', '=' and '&' are all kept.
    SiteRecord& mail = AddSite("Mail Dir", "MAILTO", "mailto:x@y.example");
    mail.Fields[4] = "kw:";
    mail.Fields[20] = "Company";
    BuildSiteRequest(program, mail);
    EXPECT_EQ("k=C+++a=b+\r\nCompany=Smith & Sons\r\n", mail.RequestBody);
}

TEST_F(RequestBuilderTest, AMailBodyCarriesTheUrlAsTypedAFormItsEncodedForm) {
    for (const char* typed : {"http://www.example.com/a-b", "https://h.example/~me/caf\xC3\xA9?x=1&y=100%"}) {
        SCOPED_TRACE(typed);
        program.sites.Clear();
        // Value 18 holds the encoded URL. The mail body must decode it back to the typed text,
        // while the form body sends the encoded text unchanged.
        V(18) = EncodeFormValue(typed);
        SiteRecord& mail = AddSite("Mail Dir", "MAILTO", "mailto:x@y.example");
        mail.Fields[18] = "URL";
        ASSERT_EQ(kRequestBuilt, BuildSiteRequest(program, mail));
        EXPECT_EQ(std::string("URL=") + typed + "\r\n", mail.RequestBody);
        SiteRecord& post = AddSite("Post Dir");
        post.Fields[18] = "url";
        post.Fields[33] = " ";
        ASSERT_EQ(kRequestBuilt, BuildSiteRequest(program, post));
        EXPECT_EQ("url=" + EncodeFormValue(typed), post.RequestBody);
    }
}

// Complex with only the field name and the "NULL" end marker means there are no category values to
// choose from. The pick is then the first keyword control's text as typed, trailing blank
// included, and not the captured value 0. No dialog is shown.
TEST_F(RequestBuilderTest, ASiteWithoutCategoryValuesTakesTheFirstKeywordFieldAsTyped) {
    form.SetText(ctl::Keywords[0], "Web Design ");
    V(0) = "captured";
    SiteRecord& site = AddSite("Dir", "GET");
    site.Complex = 1;
    site.Categories = {"topic", "NULL"};
    site.Fields[33] = "?a=1";
    ASSERT_EQ(kRequestBuilt, BuildSiteRequest(program, site));
    EXPECT_EQ("Web Design ", site.PickedCategory);
    EXPECT_EQ("http://host/cgi?a=1&topic=Web+Design+", site.RequestUrl);
    EXPECT_EQ(1, site.Complex);
    EXPECT_TRUE(ui.modalKinds.empty());

    // An empty first keyword field leaves the site without a category.
    form.SetText(ctl::Keywords[0], "");
    ASSERT_EQ(kRequestBuilt, BuildSiteRequest(program, site));
    EXPECT_EQ("http://host/cgi?a=1&topic=", site.RequestUrl);
    EXPECT_EQ(0, site.Complex);
}

// With smart match on, "jewel" selects "Jewelry & Gifts". The pick keeps its text, while the URL
// pair is escaped to "Jewelry+%26+Gifts".
TEST_F(RequestBuilderTest, TheCategoryPairIsEscapedButThePickKeepsItsText) {
    form.SetChecked(ctl::SmartMatch, true);
    V(0) = "jewel";
    SiteRecord& site = AddSite("Dir", "GET");
    SetCategories(site, "cat", {"Shopping", "Jewelry & Gifts"});
    site.Fields[33] = "?a=1";
    ASSERT_EQ(kRequestBuilt, BuildSiteRequest(program, site));
    EXPECT_EQ("Jewelry & Gifts", site.PickedCategory);
    EXPECT_EQ("http://host/cgi?a=1&cat=Jewelry+%26+Gifts", site.RequestUrl);

    // Built again (a profile save, then the run): the same request.
    V(0) = "nothing that matches";
    ASSERT_EQ(kRequestBuilt, BuildSiteRequest(program, site));
    EXPECT_EQ("Jewelry & Gifts", site.PickedCategory);
    EXPECT_EQ("http://host/cgi?a=1&cat=Jewelry+%26+Gifts", site.RequestUrl);

    SiteRecord& mail = AddSite("Mail Dir", "MAILTO", "mailto:x@y.example");
    SetCategories(mail, "Category", {"Shopping", "Jewelry & Gifts"});
    // A pick already set is used without matching, and the mail body carries it unescaped.
    mail.PickedCategory = "Jewelry & Gifts";
    ASSERT_EQ(kRequestBuilt, BuildSiteRequest(program, mail));
    EXPECT_EQ("Category=Jewelry & Gifts\r\n", mail.RequestBody);
}

TEST_F(RequestBuilderTest, SiteLogRecordsEachPickedCategory) {
    program.state.SiteLog = 1;
    // With SmartDefault on and nothing else to decide, the first category "Business" is taken.
    // With SiteLog on, each pick appends one line, and a site without categories writes none.
    program.state.SmartDefault = 1;
    SiteRecord& site = AddSite("Dir One");
    SetCategories(site, "cat", {"Business", "Pets"});
    SiteRecord& plain = AddSite("Dir Two");
    BuildSiteRequest(program, site);
    BuildSiteRequest(program, plain);
    EXPECT_EQ("Picked category Business for site Dir One\r\n",
              test::ReadFileOrEmpty(program.state.DebugLogPath));

    // With SiteLog off, a further pick leaves the log unchanged.
    program.state.SiteLog = 0;
    BuildSiteRequest(program, site);
    EXPECT_EQ("Picked category Business for site Dir One\r\n",
              test::ReadFileOrEmpty(program.state.DebugLogPath));
}

// A category list with no "NULL" end marker drops the site and builds no body. The error file is
// written only when VerboseLog is on, and each name is appended with no separator.
TEST_F(RequestBuilderTest, ACategoryListWithoutEndMarkerDropsTheSite) {
    form.SetChecked(ctl::SmartMatch, true);
    V(0) = "zzqx";
    const std::string errors = JoinPath(program.state.LogsDir, "SiteErr.wri");
    for (const char* name : {"Broken One", "Broken Two"}) {
        SiteRecord& site = AddSite(name);
        site.Complex = 1;
        site.Categories = {"cat", "Business", "Pets"};
        Choose(site);
    }
    // The first drop happens with VerboseLog off, so no file exists yet; the same site is dropped
    // again below once logging is on.
    EXPECT_EQ(kRequestDropSite, BuildSiteRequest(program, program.sites[0]));
    EXPECT_FALSE(FileExists(errors));  // only with VerboseLog

    program.state.VerboseLog = 1;
    EXPECT_EQ(kRequestDropSite, BuildSiteRequest(program, program.sites[0]));
    EXPECT_EQ(kRequestDropSite, BuildSiteRequest(program, program.sites[1]));
    // The names run together on one line.
    EXPECT_EQ("Broken OneBroken Two", test::ReadFileOrEmpty(errors));
    // Dropped sites leave the chosen list and go back to the available list.
    EXPECT_EQ(0, form.List(ctl::ChosenSites).Count());
    EXPECT_EQ((std::vector<std::string>{"Broken One", "Broken Two"}), form.List(ctl::AvailableSites).Items());
    EXPECT_TRUE(program.sites[0].RequestBody.empty());
}

// The chooser's answer drives the expected result code, pick, POST body, Complex value and whether
// the site stays chosen.
struct ChooserCase {
    const char* what;
    std::function<int(CCategoryMatchDlg&)> answer;
    int result;
    std::string picked;
    std::string body;  // of the POST request; "" when none is built
    int complex;
    bool stillChosen;
};

// Smart match off, no default, no earlier pick: the chooser decides.
TEST_F(RequestBuilderTest, ActsOnEveryAnswerOfTheCategoryChooser) {
    // Selects a category by exact text and double-clicks the list, which the table treats as
    // picking it.
    auto select = [](const char* category) {
        return [category](CCategoryMatchDlg& d) {
            d.Categories().SetCurrentSelection(d.Categories().FindExact(category));
            d.OnDoubleClick(cmc::CategoryList);
            return 0;
        };
    };
    // Enter with no selection and an unknown close code both give pick "NULL" and Complex 0.
    // Cancel and Escape build nothing and keep Complex 1. Remove Site drops the site and unlists
    // it.
    const ChooserCase cases[] = {
        {"a category double-clicked", select("Pets"), kRequestBuilt, "Pets", "cat=Pets", 1, true},
        {"a category with blanks", select("Farm Animals"), kRequestBuilt, "Farm Animals", "cat=Farm+Animals",
         1, true},
        {"Enter with nothing selected",
         [](CCategoryMatchDlg& d) {
             d.OnCommand(IDOK);
             return 0;
         },
         kRequestBuilt, "NULL", "cat=NULL", 0, true},
        {"Cancel Submission",
         [](CCategoryMatchDlg& d) {
             d.OnCommand(cmc::CancelSubmission);
             return 0;
         },
         kRequestCancelled, "NULL", "", 1, true},
        {"Escape",
         [](CCategoryMatchDlg& d) {
             d.OnCommand(IDCANCEL);
             return 0;
         },
         kRequestCancelled, "NULL", "", 1, true},
        {"Remove Site",
         [](CCategoryMatchDlg& d) {
             d.OnCommand(cmc::RemoveSite);
             return 0;
         },
         kRequestDropSite, "NULL", "", 1, false},
        {"closed some other way", [](CCategoryMatchDlg&) { return 7; }, kRequestBuilt, "NULL", "cat=NULL", 0,
         true},
    };
    for (const ChooserCase& c : cases) {
        SCOPED_TRACE(c.what);
        program.sites.Clear();
        for (int id : {ctl::ChosenSites, ctl::CategorySites, ctl::AvailableSites, ctl::Categories})
            form.List(id).Clear();
        ui.modalKinds.clear();
        SiteRecord& site = AddSite("Pet Directory");
        SetCategories(site, "cat", {"Pets", "Farm Animals", "Business"});
        AddSite("Other Site");
        // "Other Site" and "Pet Directory Plus" check that removal touches only the exact name
        // "Pet Directory".
        Choose(site);
        form.List(ctl::ChosenSites).Add("Other Site");
        form.List(ctl::AvailableSites).Add("Pet Directory Plus");
        std::string caption;
        std::vector<std::string> listed;
        // Captures the caption and the list shown. The list is sorted and leaves out the field
        // name "cat".
        ui.QueueDialog([&](DialogModel& m) {
            auto& d = static_cast<CCategoryMatchDlg&>(m);
            caption = d.GetForm().Caption();
            listed = d.Categories().Items();
            return c.answer(d);
        });

        EXPECT_EQ(c.result, BuildSiteRequest(program, site));
        // Exactly one modal dialog is shown for each build.
        EXPECT_EQ((std::vector<std::string>{"CCategoryMatchDlg"}), ui.modalKinds);
        EXPECT_EQ("A Match Couldn't Be Found for: Pet Directory", caption);
        EXPECT_EQ((std::vector<std::string>{"Business", "Farm Animals", "Pets"}), listed);
        EXPECT_EQ(c.picked, site.PickedCategory);
        EXPECT_EQ(c.body, site.RequestBody);
        EXPECT_EQ(c.complex, site.Complex);
        const ListBox& chosen = form.List(ctl::ChosenSites);
        const ListBox& available = form.List(ctl::AvailableSites);
        if (c.stillChosen) {
            EXPECT_EQ((std::vector<std::string>{"Other Site", "Pet Directory"}), chosen.Items());
            EXPECT_EQ(1, form.List(ctl::CategorySites).Count());
            EXPECT_EQ(1, available.Count());
        } else {
            EXPECT_EQ((std::vector<std::string>{"Other Site"}), chosen.Items());
            EXPECT_EQ(0, form.List(ctl::CategorySites).Count());
            EXPECT_EQ((std::vector<std::string>{"Pet Directory", "Pet Directory Plus"}), available.Items());
        }
    }
}

TEST_F(RequestBuilderTest, LeavingASiteOutTwiceChangesNothingMore) {
    SiteRecord& site = AddSite("Pet Directory");
    SetCategories(site, "cat", {"Pets", "Business"});
    Choose(site);
    ListBox& categorySites = form.List(ctl::CategorySites);
    // Selecting the site fills the category list with its two categories, so the test can check
    // that leaving the site out clears that list.
    categorySites.SetCurrentSelection(0);
    program.mainWindow.OnSelectionChange(ctl::CategorySites);
    ASSERT_EQ(2, form.List(ctl::Categories).Count());

    // The second call finds nothing left to move, and the lists end the same as after one call.
    LeaveSiteOut(program, "Pet Directory");
    LeaveSiteOut(program, "Pet Directory");
    EXPECT_EQ(0, form.List(ctl::ChosenSites).Count());
    EXPECT_EQ(0, categorySites.Count());
    EXPECT_EQ(0, form.List(ctl::Categories).Count());
    EXPECT_EQ((std::vector<std::string>{"Pet Directory"}), form.List(ctl::AvailableSites).Items());
}

TEST(FormEscapeTest, EscapesOnlyWhatWouldBreakAFormValue) {
    // FormEscape writes '&', '+', '=', '%', '#', control bytes and bytes from 0x7F up as uppercase
    // %XX. It keeps blanks and "-_./?:@~!" as they are. PlusBlanks only turns each blank into '+'.
    EXPECT_EQ("Smith %26 Sons", FormEscape("Smith & Sons"));
    EXPECT_EQ("C%2B%2B", FormEscape("C++"));
    EXPECT_EQ("%3D%25%23%09%7F%80%FF", FormEscape("=%#\t\x7F\x80\xFF"));
    EXPECT_EQ("a-b_c.d/e?f:g@h ~!", FormEscape("a-b_c.d/e?f:g@h ~!"));
    EXPECT_EQ("Smith+&+Sons", PlusBlanks("Smith & Sons"));
    EXPECT_EQ("++", PlusBlanks("  "));
}

}  // namespace
}  // namespace qv
