// The site database as the loader reads it: scrambled lines unscrambled,
// parsed into records, and the selection lists filled.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/Clock.h"
#include "sitedb/SiteDatabase.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static qv::fuzz::QuietUi ui;
    static qv::Program program(ui, qv::DefaultClock());
    program.state.Global.SiteTypes = "SE WN WC LP DR AW AN MO CL";
    program.sites.Clear();
    program.MainForm().List(qv::ctl::AvailableSites).Clear();
    program.MainForm().List(qv::ctl::KeywordCheckSites).Clear();
    qv::LoadSiteDatabase(program, qv::fuzz::InputAsFile(data, size), nullptr);
    return 0;
}
