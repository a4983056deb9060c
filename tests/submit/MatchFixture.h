#pragma once
// A program with a scripted Ui, the keyword table built, logs in a temporary
// directory, and helpers to make site records the way the database has them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "ScriptedUi.h"
#include "TempDir.h"
#include "app/Application.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"

namespace qv::test {

class MatchFixture : public ::testing::Test {
protected:
    MatchFixture() {
        program.lookUpArray.Build();
        SetProgramPaths(program.state, dir.path());
        EnsureDirectory(program.state.LogsDir);
    }

    // Every field unused (" ") except the name, action URL and method; no
    // form page and no keyword check.
    SiteRecord& AddSite(const std::string& name, const std::string& method = "POST",
                        const std::string& action = "http://host/cgi") {
        auto record = std::make_unique<SiteRecord>();
        for (auto& f : record->Fields) f = " ";
        record->Fields[field::Name] = name;
        record->Fields[field::ActionUrl] = action;
        record->Fields[field::Method] = method;
        record->Fields[field::FormPageUrl] = "";
        record->Fields[field::CheckUrl] = "";
        SiteRecord& r = *record;
        program.sites.Add(std::move(record));
        return r;
    }

    // Field name, then the values; the "NULL" end marker is added.
    static void SetCategories(SiteRecord& site, const std::string& fieldName,
                              std::initializer_list<std::string> values) {
        site.Complex = 1;
        site.Categories.assign(1, fieldName);
        for (const auto& v : values) site.Categories.push_back(v);
        site.Categories.push_back("NULL");
    }

    // The site as the sites page leaves it once chosen.
    void Choose(const SiteRecord& site) {
        form.List(ctl::ChosenSites).Add(site.Name());
        if (site.Complex && site.Category(2) != "NULL") form.List(ctl::CategorySites).Add(site.Name());
    }

    std::string& V(int i) { return program.state.ProfileValues[static_cast<size_t>(i)]; }

    TempDir dir;
    ScriptedUi ui;
    FakeClock clock;
    Application program{ui, clock};
    Form& form = program.MainForm();
};

}  // namespace qv::test
