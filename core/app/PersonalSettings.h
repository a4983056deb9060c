#pragma once
// The personal page's save button: name, e-mail and browser into Global and
// spider.cfg.
namespace qv {

struct Program;

inline constexpr const char* kNewConfigurationMessage =
    "New Configuration Written!  You will need to close the program and restart for changes to take effect.";

void SavePersonalSettings(Program& program);

}  // namespace qv
