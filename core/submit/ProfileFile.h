#pragma once
// Profile files (*.qv2): everything the user entered for one web site and the
// chosen target sites with their categories; also the failure profile a run
// writes for the sites that failed.
#include <string>

namespace qv {

struct Program;

inline constexpr const char* kProfileHeader = "[Quorvantix Release Profile Storage]";
// The IndexNow key lines that follow "DATAEND" when the profile has a key.
inline constexpr const char* kIndexNowKeyTag = "INDEXNOW-KEY:";
inline constexpr const char* kIndexNowKeyLocationTag = "INDEXNOW-KEYLOCATION:";
inline constexpr const char* kProfileFilter = "Quorvantix Profiles (*.qv2)|*.qv2|All Files (*.*)|*.*||";
// A written line holds at most this many characters before its CR LF.
constexpr std::size_t kProfileLineLimit = 4094;

// "NULL": ask for the file and write the selected sites; otherwise write the
// named file without a word, with the sites both selected and failed.
void SaveProfile(Program& program, const std::string& path);

// 1 when a profile was read; 0 on cancel or when the file cannot be opened.
int LoadProfile(Program& program);

// Empties every profile field and clears the three check boxes.
void ClearProfileFields(Program& program);

// The "Save Profile" button: checks, then save, then the run marks cleared.
void OnSaveProfileButton(Program& program);

}  // namespace qv
