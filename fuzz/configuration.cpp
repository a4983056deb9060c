// The configuration file (spider.cfg) read at start.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "app/Config.h"
#include "platform/Clock.h"
#include "state/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Static, so the program and its Ui last across inputs; each input only replaces the
    // configuration path before ReadConfig reads it.
    static qv::fuzz::QuietUi ui;
    static qv::Program program(ui, qv::DefaultClock());
    program.state.ConfigPath = qv::fuzz::InputAsFile(data, size);
    qv::ReadConfig(program);
    return 0;
}
