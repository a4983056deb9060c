// The branding file (sysconfig.qvs) read at start.
#include "app/Branding.h"

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "state/ProgramState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qv::ProgramState state;
    qv::ReadBranding(state, qv::fuzz::InputAsFile(data, size));
    return 0;
}
