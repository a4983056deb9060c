#pragma once
// A stand-in for the web browser: a small script that records the arguments
// of every start in a file of its own, and environment settings that point
// the browser lookup at it for one test.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

// Sets (or with nullopt removes) an environment variable and restores the
// old value when it goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Writes an executable script at `path` that records its arguments, one a
// line, in `path`.<pid>.args (written whole, then renamed into place).
inline void WriteRecordingScript(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "#!/bin/sh\n"
           "out=\"$0.$$.args\"\n"
           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
           "mv \"$out.tmp\" \"$out\"\n";
    out.close();
    chmod(path.c_str(), 0755);
}

class FakeBrowser {
public:
    explicit FakeBrowser(const std::string& directory, const std::string& name = "fake-browser")
        : path_((std::filesystem::path(directory) / name).string()) {
        WriteRecordingScript(path_);
    }
    const std::string& Path() const { return path_; }

    // Starts recorded so far.
    int Starts() const { return static_cast<int>(Records().size()); }

    // Waits (at most five seconds) for a start not taken before and returns
    // its arguments; nullopt when none came.
    std::optional<std::vector<std::string>> NextStart() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            for (const std::string& record : Records()) {
                if (taken_.count(record)) continue;
                taken_.insert(record);
                std::ifstream in(record, std::ios::binary);
                std::vector<std::string> args;
                for (std::string line; std::getline(in, line);) args.push_back(line);
                return args;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

private:
    std::vector<std::string> Records() const {
        std::vector<std::string> found;
        const std::filesystem::path self(path_);
        const std::string prefix = self.filename().string() + ".";
        for (const auto& entry : std::filesystem::directory_iterator(self.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && name.size() > 5 &&
                name.compare(name.size() - 5, 5, ".args") == 0)
                found.push_back(entry.path().string());
        }
        return found;
    }

    std::string path_;
    std::set<std::string> taken_;
};

}  // namespace qv::test
