/*
 * Gives the fuzz targets a scratch directory of their own, created once per process, and one input
 * file inside it that each call rewrites with the new bytes. QuietUi answers Yes to yes/no
 * questions and OK to any other message box.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/Paths.h"

namespace qv::fuzz {

const std::string& ScratchDirectory() {
    static const std::string dir = [] {
        // In memory where the machine has it: the file is rewritten for every input.
        std::string pattern = DirectoryExists("/dev/shm") ? "/dev/shm/qv-fuzz-XXXXXX" : "/tmp/qv-fuzz-XXXXXX";
        // mkdtemp fills in the six X's in place; without a directory no target can run, so the
        // process stops.
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return dir;
}

const std::string& InputAsFile(const uint8_t* data, std::size_t size) {
    static const std::string path = JoinPath(ScratchDirectory(), "input");
    if (!WriteWholeFile(path, std::string(reinterpret_cast<const char*>(data), size))) std::abort();
    return path;
}

MessageAnswer QuietUi::MessageBox(const std::string&, const std::string&, MessageIcon,
                                  MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
        default: return MessageAnswer::Ok;
    }
}

}  // namespace qv::fuzz
