/*
 * Snapshots the main window's profile fields into ProgramState. CaptureProfile walks a fixed table
 * of control ids, reads each field, flattens line breaks in the description, percent-encodes the
 * URL and trims every value, then trims the two IndexNow fields. The trimming, form encoding and
 * decoding, and line-break helpers are also exported for other callers.
 */
#include "submit/CaptureProfile.h"

#include <cctype>

#include "state/MainWindowLayout.h"
#include "state/ProgramState.h"
#include "ui/Form.h"

namespace qv {

namespace {
// Entry i names the control whose text becomes ProfileValues[i], so reordering it moves values to
// other indices for every reader.
constexpr int kProfileControls[kProfileValueCount] = {
    1118, 1120, 1122, 1124, 1127, 1129, 1131, 1133, 1135, 1137, 1139, 1141, 1143, 1145, 1147, 1149,
    1257, 1116, 1050, 1056, 1058, 1052, 1054, 1062, 1071, 1187, 1075, 1081, 1087, 1094, 1087,
};
}  // namespace

int ProfileValueControl(int index) {
    if (index < 0 || index >= kProfileValueCount) return 0;
    return kProfileControls[index];
}

std::string TrimWhiteSpace(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    // An empty or all-blank input leaves begin equal to end and returns an empty string.
    return text.substr(begin, end - begin);
}

std::string EncodeFormValue(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // The c < 128 test keeps isalnum from accepting locale-dependent high bytes; a blank
        // becomes "%20", not "+", since "+" passes through itself.
        bool keep = (c < 128 && std::isalnum(c)) || c == '.' || c == '+';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string DecodeFormValue(const std::string& text) {
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is copied as is: "a%2Bb" gives "a+b", while "50%"
        // and "%zz" stay unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string LineBreaksToBlanks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF, a lone LF or a lone CR: one line break, one blank.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

void CaptureProfile(ProgramState& state, Form& mainForm) {
    for (int i = 0; i < kProfileValueCount; ++i) {
        std::string& entry = state.ProfileValues[static_cast<size_t>(i)];
        entry.clear();
        int id = kProfileControls[i];
        // Only the description goes through DropSoftBreaks and line-break flattening, so its
        // stored value fits on one profile line.
        if (id == ctl::Description) mainForm.DropSoftBreaks(id);
        std::string text = mainForm.Text(id);
        if (id == ctl::Description) text = LineBreaksToBlanks(text);
        // A blank pasted around the URL is not part of it; trimmed before the
        // encoding turns it into "%20".
        if (id == ctl::Url) text = EncodeFormValue(TrimWhiteSpace(text));
        // This final trim also removes blanks left where line breaks stood at either end of the
        // description.
        entry = TrimWhiteSpace(text);
    }
    state.IndexNowKey = TrimWhiteSpace(mainForm.Text(ctl::IndexNowKey));
    state.IndexNowKeyLocation = TrimWhiteSpace(mainForm.Text(ctl::IndexNowKeyLocation));
}

}  // namespace qv
