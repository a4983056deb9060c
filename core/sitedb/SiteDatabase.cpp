/*
 * Loads the stored site database line by line. LineReader yields bounded stored lines; each is
 * unscrambled and, when longer than the short-line limit, parsed into a SiteRecord. A record's
 * name goes to the available list under the site-type filter and to the keyword-check list when it
 * has a check URL. The record also goes to the optional SPDRLOG.WRI trace, and it enters SiteList
 * when its name is new and passes the adult filter. Both lists are held in a ListBatch for the
 * whole read, and SiteLoadStats counts each outcome.
 */
#include "sitedb/SiteDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/AppendToFile.h"
#include "platform/Paths.h"
#include "sitedb/ListBatch.h"
#include "sitedb/ProgressDialog.h"
#include "sitedb/Scramble.h"
#include "sitedb/SiteParser.h"
#include "state/MainWindowLayout.h"
#include "state/Program.h"

namespace qv {

namespace {

// Every plain character takes two stored digits, so a stored line of this length unscrambles to at
// most kMaxPlainLine characters.
constexpr size_t kMaxStoredLine = kMaxPlainLine * 2;

// Reads lines of at most `maxChars` characters; the rest of a longer line is
// skipped. A line ends at LF; a CR before it is dropped.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file) {}

    // False at the end of the file or at a read error.
    bool Next(std::string& line, size_t maxChars) {
        line.clear();
        bool any = false;
        for (;;) {
            if (pos_ == len_) {
                len_ = std::fread(buffer_, 1, sizeof buffer_, file_);
                pos_ = 0;
                // Reaching the end of the data with nothing taken since the last LF ends the file,
                // so a final LF opens no further line.
                if (len_ == 0) break;
            }
            any = true;
            const char* start = buffer_ + pos_;
            const void* nl = std::memchr(start, '\n', len_ - pos_);
            size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : len_ - pos_;
            // One character past maxChars is kept so that a CR just beyond the limit can still be
            // dropped before the cut. With maxChars 4, both "abcd\r" and "abcde\r" give "abcd".
            if (line.size() < maxChars + 1) line.append(start, std::min(take, maxChars + 1 - line.size()));
            pos_ += take;
            if (nl) {
                ++pos_;
                break;
            }
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > maxChars) line.resize(maxChars);
        return any;
    }

private:
    std::FILE* file_;
    // pos_ and len_ mark the unread part of this buffer, which carries over between Next calls.
    char buffer_[1 << 16];
    size_t pos_ = 0;
    size_t len_ = 0;
};

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Only a regular file is opened: a directory cannot be read and a named
// pipe would hold up the start.
std::unique_ptr<std::FILE, FileCloser> OpenForReading(const std::filesystem::file_status& status,
                                                      const std::string& path) {
    if (!std::filesystem::is_regular_file(status)) return nullptr;
    return std::unique_ptr<std::FILE, FileCloser>(std::fopen(path.c_str(), "rb"));
}

}  // namespace

bool IsNameListed(const ListBox& list, const std::string& name) {
    // Lists that are not sorted are searched through FindPrefix.
    if (!list.Sorted()) return list.FindPrefix(name) >= 0;
    // In a list sorted without regard to case the entries that begin with
    // `name` follow one another from the first entry not below it.
    int lo = 0, hi = list.Count();
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (CompareNoCase(list.Text(mid), name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // In the sorted list "alpha", "Beta site", "gamma", the search for "beta" stops at "Beta
    // site", which begins with it, so the name counts as listed.
    return lo < list.Count() && StartsWithNoCase(list.Text(lo), name);
}

bool TypeShown(const std::string& siteTypes, const std::string& typeCode) {
    // "DF", the type given to a name without a colon, passes every filter.
    return typeCode == "DF" || siteTypes.find(typeCode) != std::string::npos;
}

int LoadSiteDatabase(Program& program, const std::string& path, CProgressDlg* progress,
                     SiteLoadStats* stats) {
    SiteLoadStats local;
    SiteLoadStats& st = stats ? *stats : local;
    // Reset so that counts from an earlier load never carry over.
    st = SiteLoadStats{};

    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // On failure, status with an error code yields a status that does not exist, so a path whose
    // status cannot be read returns 0 silently, just like a missing one.
    if (!std::filesystem::exists(status)) return 0;
    auto file = OpenForReading(status, path);
    if (!file) {
        program.ui.MessageBox("Could not open Sites Database.  The File may be busy or locked.",
                              "Check File, try again", MessageIcon::None, MessageButtons::Ok);
        return 0;
    }
    if (progress) progress->ShowCounter();

    ProgramState& state = program.state;
    SiteList& sites = program.sites;
    Form& form = program.MainForm();
    ListBox& available = form.List(ctl::AvailableSites);
    ListBox& keywordCheck = form.List(ctl::KeywordCheckSites);
    {
        ListBatch holdAvailable(available);
        ListBatch holdKeywordCheck(keywordCheck);
        LineReader reader(file.get());
        std::string stored;
        std::string plain;
        // Stops at the SiteList cap, at the end of the file or at a read error; an overlong line
        // that was cut still counts as one line.
        while (!sites.Full() && reader.Next(stored, kMaxStoredLine)) {
            UnscrambleLineInto(stored, plain, kMaxPlainLine);
            // An empty stored line decodes to an empty plain line, so the first empty line ends
            // the load and the rest of the file is never read.
            if (plain.empty()) {
                st.endedAtEmptyLine = true;
                break;
            }
            // Lines of 1 to kShortLineLimit characters are counted and skipped, never parsed.
            if (plain.size() <= kShortLineLimit) {
                ++st.ignoredLines;
            } else {
                auto record = ParseSiteLine(plain);
                ++st.records;
                const std::string name = record->Name();
                // The listed test comes before anything is added, so the
                // first record of a name enters and later ones are dropped
                // only once the name shows in the list.
                bool listed = IsNameListed(available, name);
                // With AdultSitesOnly set, "Adult Pics" can enter but "Cool Stuff" cannot; a name
                // that is already listed never enters.
                bool enters = !listed && (!state.AdultSitesOnly || name.find("Adult") != std::string::npos);
                // The type filter decides only whether the name is listed; a record of a type that
                // is not shown still feeds the keyword list, the log and SiteList.
                if (TypeShown(state.Global.SiteTypes, record->TypeCode)) {
                    if (!listed) {
                        available.Add(name);
                        ++st.listed;
                    } else {
                        ++st.duplicates;
                        if (state.DebugLog) {
                            AppendToFile(state.DebugLogPath, "DUP: ", program.clock);
                            AppendToFile(state.DebugLogPath, record->TypeCode, program.clock);
                            AppendToFile(state.DebugLogPath, " " + name + "\n", program.clock);
                        }
                    }
                }
                // Any text counts, the " " of a line that ended after field 31 too.
                if (!record->Fields[field::CheckUrl].empty()) {
                    keywordCheck.Add(name);
                    ++st.keywordCheck;
                }
                // Logged before the record is moved into SiteList.
                if (state.SiteLog) LogSiteRecord(state.LogsDir, *record, record->Complex);
                // A record that enters is moved into SiteList; a failed Add also counts as
                // notEntered.
                if (enters && sites.Add(std::move(record))) {
                    ++st.entered;
                } else {
                    ++st.notEntered;
                }
                // The count updates once per record, while the PumpMessages below runs once per
                // line, so the interface keeps handling messages during a long read.
                if (progress) progress->SetCount(sites.Count());
            }
            program.ui.PumpMessages();
        }
        // Checked after the loop, so a file that holds exactly as many records as the cap also
        // reports reachedCap.
        st.reachedCap = sites.Full();
    }
    file.reset();
    program.ui.PumpMessages();
    return 1;
}

// Opens the log for appending on each call and writes the whole entry in one fwrite; the file
// closes when file leaves scope.
void LogSiteRecord(const std::string& logsDir, const SiteRecord& record, int32_t complex) {
    std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(JoinPath(logsDir, kSiteRecordLogFile).c_str(), "ab"));
    if (!file) return;
    std::string out = "<" + record.TypeCode + "> " + record.Name() + ":\n";
    // Fields from 1 on follow the name printed in the header. A field of " ", the mark left by a
    // line that ended early, is skipped.
    for (int i = 1; i < kSiteFieldCount; ++i) {
        const std::string& text = record.Fields[static_cast<size_t>(i)];
        if (text == " ") continue;
        out += "  " + std::to_string(i) + " = [" + text + "]\n";
    }
    if (complex) {
        for (int j = 0; j < kCategoryCount; ++j) {
            const std::string& entry = record.Category(j);
            // The first "NULL" entry ends the category list and is not printed.
            if (entry == "NULL") break;
            out += "  " + std::to_string(j) + " = [" + entry + "]\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), file.get());
}

}  // namespace qv
