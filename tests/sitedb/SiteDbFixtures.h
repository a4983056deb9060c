#pragma once
// Small builders for site database lines and files in tests.
#include <map>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "sitedb/Scramble.h"

namespace qv::test {

// A plain record line: `name` as its first piece, fields 1..33 from `fields`
// (a single blank for every field not given), then the category tail when
// `categories` is not empty (first entry: the category field's name).
inline std::string PlainLine(const std::string& name, const std::map<int, std::string>& fields = {},
                             const std::vector<std::string>& categories = {}) {
    std::string line = name;
    for (int i = 1; i <= 33; ++i) {
        auto it = fields.find(i);
        line += "|" + (it == fields.end() ? std::string(" ") : it->second);
    }
    if (!categories.empty()) {
        line += "|[COMPLEX]";
        for (const auto& c : categories) line += "|" + c;
    }
    return line;
}

// Writes plain lines in their stored form, one per line (LF ends).
inline void WriteStoredDatabase(const std::string& path, const std::vector<std::string>& plainLines,
                                const std::string& lineEnd = "\n") {
    std::string out;
    for (const auto& plain : plainLines) {
        std::string stored;
        ScrambleLine(plain, stored);
        out += stored + lineEnd;
    }
    WriteWholeFile(path, out);
}

}  // namespace qv::test
