#pragma once
// What the fuzz targets share: the input as a file at a fixed path (most
// readers take a path), and a Ui that answers every question at once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/Ui.h"

namespace qv::fuzz {

// Writes the input to this process's own scratch file and returns its path.
const std::string& InputAsFile(const uint8_t* data, std::size_t size);

// A directory of this process's own, for files a reader writes beside.
const std::string& ScratchDirectory();

// Answers every message box with its first button and every file dialog
// with `chosenPath`; runs no dialog.
class QuietUi final : public Ui {
public:
    std::string chosenPath;
    MessageAnswer MessageBox(const std::string&, const std::string&, MessageIcon, MessageButtons) override;
    std::optional<std::string> FileDialog(const FileDialogRequest&) override { return chosenPath; }
    int RunModal(DialogModel&) override { return 2; }
    bool OpenModeless(DialogModel&) override { return false; }
    void CloseModeless(DialogModel&) override {}
    void PumpMessages() override {}
};

}  // namespace qv::fuzz
