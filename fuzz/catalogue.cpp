// The message catalogue (messages.cat): the main window's texts and tabs.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "app/MainWindow.h"
#include "state/MainWindowLayout.h"
#include "ui/Form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qv::Form form;
    qv::InitMainWindowForm(form);
    qv::LoadMessageCatalogue(form, qv::fuzz::InputAsFile(data, size));
    return 0;
}
