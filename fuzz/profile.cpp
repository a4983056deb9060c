// A profile file (*.qv2) loaded into the main window, with a small site
// database loaded first so that its site lines meet real records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sitedb/Scramble.h"
#include "sitedb/SiteDatabase.h"
#include "sitedb/SiteSelection.h"
#include "state/Program.h"
#include "submit/ProfileFile.h"

namespace {

// Two plain site database lines, one GET and one POST, that LoadedProgram scrambles into a
// database file so that a profile's site lines can meet real records.
const char* const kSites[] = {
    "SE:Fuzz Search|101|http://127.0.0.1:9/submit/a|GET|kw :| | | | | | | | | | | "
    "|description|title|url|email| | "
    "| | | | | | | | | |http://127.0.0.1:9/form/a| |?x=1",
    "DR:Fuzz Directory [COMPLEX]|102|http://127.0.0.1:9/submit/b|POST|cat :|Arts|Business|Computers|NULL| | "
    "| | | "
    "| | |description|title|url|email| | | | | | | | | | | | | ",
};

qv::Program& LoadedProgram() {
    static qv::fuzz::QuietUi ui;
    // Built once per process and kept for every input. The site types are set before loading, and
    // each scrambled line is ended with \r\n before the file is written to the scratch directory
    // and loaded.
    static qv::Program* program = [] {
        auto* p = new qv::Program(ui, qv::DefaultClock());
        p->state.Global.SiteTypes = "SE WN WC LP DR AW AN MO CL";
        std::string file;
        for (const char* line : kSites) {
            std::string stored;
            qv::ScrambleLine(line, stored);
            file += stored + "\r\n";
        }
        std::string path = qv::JoinPath(qv::fuzz::ScratchDirectory(), "sites.enc");
        qv::WriteWholeFile(path, file);
        qv::LoadSiteDatabase(*p, path, nullptr);
        return p;
    }();
    return *program;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qv::Program& program = LoadedProgram();
    program.state.RunProfile = qv::fuzz::InputAsFile(data, size);
    qv::LoadProfile(program);
    // Every site is removed after each profile, so the next input does not start with the sites
    // this one left behind.
    qv::RemoveAllSites(program);
    return 0;
}
