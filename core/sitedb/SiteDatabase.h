#pragma once
// Reading sites.enc into SiteList and the main window's name lists, and the
// site-record trace SPDRLOG.WRI.
#include <string>

#include "state/SiteRecord.h"

namespace qv {

struct Program;
class CProgressDlg;
class ListBox;

inline constexpr const char* kSiteDatabaseFile = "sites.enc";
inline constexpr const char* kSiteRecordLogFile = "SPDRLOG.WRI";

// What one load did, for the maintainers' check tool and the tests.
struct SiteLoadStats {
    int ignoredLines = 0;     // plain lines of 1..50 characters
    int records = 0;          // lines parsed into records
    int entered = 0;          // records that entered SiteList
    int listed = 0;           // names added to the list of available sites
    int duplicates = 0;       // records dropped because their name was listed ("DUP: ")
    int notEntered = 0;       // every record that did not enter, duplicates included
    int keywordCheck = 0;     // names added to the keyword-check list
    bool reachedCap = false;  // stopped at 5,000 records
    bool endedAtEmptyLine = false;
};

// Reads the database at `path` into program.sites and fills the available
// list (1100) and the keyword-check list (1164). Reports its progress in
// `progress` when given. 1 when the file was read; 0 when it is missing
// (silently) or cannot be opened (after a message).
int LoadSiteDatabase(Program& program, const std::string& path, CProgressDlg* progress,
                     SiteLoadStats* stats = nullptr);

// A name counts as listed when some entry begins with it, case ignored.
bool IsNameListed(const ListBox& list, const std::string& name);
// The site-type filter: the type code occurs in SiteTypes, or is "DF".
bool TypeShown(const std::string& siteTypes, const std::string& typeCode);

// Appends one record to LogsDir/SPDRLOG.WRI (one try; nothing when the file
// does not open). `complex` adds the category entries.
void LogSiteRecord(const std::string& logsDir, const SiteRecord& record, int32_t complex);

}  // namespace qv
