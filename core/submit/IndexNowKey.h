#pragma once
// The IndexNow key fields of the main window: a new key, the key file to
// upload, and a look whether the key file on the site is live.
#include <string>

namespace qv {

struct Program;

inline constexpr const char* kIndexNowCaption = "IndexNow";
inline constexpr const char* kIndexNowKeyRule =
    "The IndexNow key must be 8 to 128 characters: letters a-z and A-Z, digits and \"-\".";

// "Generate": a new key in the key field (asks before replacing a valid one).
void OnGenerateIndexNowKey(Program& program);

// "Save key file...": writes "<key>.txt" holding the key alone, where the
// person chooses.
void OnSaveIndexNowKeyFile(Program& program);

// "Check key file": fetches the key file from the site (or the key location)
// and says whether it is live: status 200 and the key as its text.
void OnCheckIndexNowKeyFile(Program& program);

// The check itself: the text shown to the person, and whether it is live.
struct KeyFileCheck {
    bool live = false;
    std::string text;
};
KeyFileCheck CheckIndexNowKeyFile(const std::string& siteUrl, const std::string& key,
                                  const std::string& keyLocation, const std::string& logsDir);

}  // namespace qv
