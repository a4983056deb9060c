#include "logs/SubmissionReport.h"

#include <fstream>

#include "logs/LogNames.h"
#include "logs/LogRows.h"
#include "logs/LogText.h"
#include "platform/AppendToFile.h"
#include "platform/Paths.h"
#include "state/MainWindowLayout.h"
#include "ui/Form.h"

namespace qv {

namespace {
// Appends piece by piece and remembers whether any piece was lost.
class WorkFile {
public:
    WorkFile(std::string path, Clock& clock) : path_(std::move(path)), clock_(clock) {}
    void Append(const std::string& text) {
        if (!AppendToFile(path_, text, clock_)) complete_ = false;
    }
    bool Complete() const { return complete_; }

private:
    std::string path_;
    Clock& clock_;
    bool complete_ = true;
};

void AppendProfileSummary(WorkFile& out, Form& form) {
    auto text = [&form](int id) { return HtmlEscape(form.Text(id)); };
    out.Append("<HR><BR>");
    out.Append("<CENTER><B>Submission Report Of:</B><BR><I>" + text(ctl::Url) + "</I></CENTER><BR><BR>");
    out.Append("<B>WebSite Title:</B>" + text(ctl::Title) + "<BR>");
    out.Append("<B>Company / Organization Name:</B>" + text(ctl::Company) + "<BR>");
    out.Append("<B>Contact Name:</B>" + text(ctl::FirstName));
    out.Append(" " + text(ctl::LastName) + "<BR>");
    out.Append("<B>Contact Email Address:</B>" + text(ctl::EMail) + "<BR>");
    out.Append("<B>Street Address:</B><BR>" + text(ctl::Street1));
    const std::string street2 = text(ctl::Street2);
    if (!street2.empty()) out.Append(street2 + "<BR>");
    out.Append(text(ctl::City) + ",");
    out.Append(text(ctl::State) + " ");
    out.Append(text(ctl::PostalCode) + "<BR><BR>");
    form.DropSoftBreaks(ctl::Description);
    out.Append("<B>Web Site Description:</B><BR>" + text(ctl::Description) + "<BR>");
    // Only the first three rows of the keyword grid take part.
    for (int i = 0; i < 12; ++i) {
        const std::string keyword = text(ctl::Keywords[static_cast<std::size_t>(i)]);
        if (keyword.empty()) continue;
        out.Append(i == 0 ? "<B>Keywords:</B><BR>" + keyword : " " + keyword);
    }
    out.Append("<BR><HR><BR>\r\n");
}

// The log's own lines are told apart by how they begin: a site name such as
// "FAILED Links" or "Table </TABLE> Engine" further on in a row changes nothing.
bool Begins(const std::string& line, std::string_view start) {
    return line.starts_with(start);
}

bool IsRowWith(const std::string& line, std::string_view marker) {
    return Begins(line, kRowStart) && std::string_view(line).substr(kRowStart.size()).starts_with(marker);
}
}  // namespace

void WriteSubmissionReport(const std::string& logPath, const std::string& programDir, Form& mainForm,
                           Clock& clock) {
    if (!FileExists(logPath)) return;
    const std::string workPath = ReportWorkPath(programDir);
    // A work file left by an interrupted report would end up in this one.
    DeleteFileIfPresent(workPath);

    std::ifstream in(logPath, std::ios::binary);
    if (!in) return;  // unreadable: the log stays as it was

    WorkFile out(workPath, clock);
    bool tableOpen = false;
    int tableLines = 0;
    int failed = 0;
    int terminated = 0;
    std::string failedLines;
    std::string terminatedLines;
    auto appendCounts = [&] {
        out.Append(FormatText("<TR><TD>%d Successful<TR><TD>", tableLines - failed - terminated - 1));
        out.Append(failedLines);
        out.Append(terminatedLines);
        out.Append(FormatText("<TR><TD>%d UnSuccessful<TR><TD>", failed + terminated));
    };

    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (Begins(line, "<B>Submission Log File")) AppendProfileSummary(out, mainForm);
        if (Begins(line, "<TABLE")) tableOpen = true;
        // A log reported before has its counts in front of the closing tag.
        if (line.ends_with("</TABLE>")) {
            appendCounts();
            tableOpen = false;
        }
        if (tableOpen && IsRowWith(line, kFailureRowStart)) {
            failedLines += line + "\r\n";
            ++failed;
            ++tableLines;
        } else if (tableOpen && IsRowWith(line, kTerminatedRowStart)) {
            terminatedLines += line + "\r\n";
            ++terminated;
            ++tableLines;
        } else {
            out.Append(line + "\r\n");
            if (tableOpen) ++tableLines;
        }
    }
    // A log whose table never closed (its closing piece was lost) still keeps
    // the rows gathered from it.
    if (tableOpen) appendCounts();
    in.close();

    if (out.Complete() && FileExists(workPath)) CopyFileOver(workPath, logPath);
    DeleteFileIfPresent(workPath);
}

}  // namespace qv
