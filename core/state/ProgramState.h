#pragma once
// The program-wide values: the settings record, the captured profile, the
// paths, the logging flags and the run markers. One instance lives in the
// Program; tests make their own.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace qv {

struct GlobalRecord {
    std::string LastName = "Lastname";
    std::string FirstName = "Firstname";
    std::string MiddleName = "M";
    std::string EMail = "you@example.com";
    std::string Reserved1 = "0000";
    std::string Reserved2 = "0000";
    std::string Browser = "Internet Explorer";
    std::string SiteTypes = "AW CS DR LA LP MO SE WC WN";
    std::string PageTypes = "HTM* SHTM* CFM ASP HTX MV PHP3";
    std::string SmtpServer;
    int32_t ConnectionSpeed = 0;
    std::string ProxyServer;
    std::string ProxyPort;
};

inline constexpr const char* kAllSiteTypes = "AW CS DR LA LP MO SE WC WN";
inline constexpr const char* kDefaultPageTypes = "HTM* SHTM* CFM ASP HTX MV PHP3";

// Site-type codes and the labels the Configure dialog shows beside them.
struct SiteTypeInfo {
    const char* code;
    const char* label;
};
inline constexpr std::array<SiteTypeInfo, 9> kSiteTypes{{
    {"AW", "Award Sites"},
    {"CS", "Classifieds"},
    {"DR", "Directory"},
    {"LA", "List Announce"},
    {"LP", "Link Pages"},
    {"MO", "Media Outlets"},
    {"SE", "Search Engines"},
    {"WC", "What's Cool"},
    {"WN", "What's New"},
}};

// Connection speed code -> worker threads of a run (any other code: 15).
int WorkerThreadsForSpeed(int32_t connectionSpeed);
// A speed read from the configuration file: 28, 128 or 256, else 128.
int32_t NormalizeConnectionSpeed(int32_t connectionSpeed);

constexpr int kProfileValueCount = 31;
inline constexpr const char* kProgramVersion = "1.93.B";
inline constexpr const char* kProgramDate = "October 10, 1999";
// The support mailbox used unless the deployment sets another
// (environment variable QUORVANTIX_SUPPORT_MAIL).
inline constexpr const char* kDefaultSupportMailAddress = "support@quorvantix.example";

struct ProgramState {
    GlobalRecord Global;
    std::array<std::string, kProfileValueCount> ProfileValues;
    // The site's IndexNow key and the URL of its key file (empty: the root).
    std::string IndexNowKey;
    std::string IndexNowKeyLocation;

    // Paths, set once at start-up.
    std::string ProgramDir;
    std::string LogsDir;
    std::string ErrorsDir;
    std::string DebugLogPath;
    std::string ConfigPath;

    // Logging flags, set by the command line.
    int32_t VerboseLog = 0;
    int32_t SiteLog = 0;
    int32_t HtmlLog = 0;
    int32_t DebugLog = 0;
    int32_t FullLog = 0;

    int32_t SmartDefault = 0;
    std::string RunProfile = "NULL";
    std::array<std::string, 10> Branding{"NULL", "NULL", "NULL", "NULL", "NULL",
                                         "NULL", "NULL", "NULL", "NULL", "NULL"};
    int32_t AdultSitesOnly = 0;
    std::string DefaultUrlText = "http://";
    std::string BrowserPath;
    const char* const ProgramVersion = kProgramVersion;
    const char* const ProgramDate = kProgramDate;
    std::string RunState;
    std::atomic<int32_t> SubmissionActive{0};
    std::string BatchLogPath;
    // Cleared only for one batch whose run list starts with "NOERROR".
    int32_t ShowBatchErrors = 1;
    int32_t ErrorsFound = 0;
    std::string ErrorLogPath = "NULL";
    std::string SupportMailAddress = kDefaultSupportMailAddress;
};

// Sets ProgramDir and the paths derived from it (directories are not created).
void SetProgramPaths(ProgramState& state, const std::string& programDir);
// Applies the deployment's settings from the environment (the support mailbox).
void ApplySettingsFromEnvironment(ProgramState& state);

}  // namespace qv
