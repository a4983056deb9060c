/*
 * Finds and launches external programs without going through a shell. FindExecutable turns a bare
 * name into a full path by walking PATH. StartProcess passes a path to posix_spawn, which does no
 * search of its own, so callers resolve a bare name first. Each started child is waited on by its
 * own detached thread, so the caller never blocks and the exit status is not kept.
 */
#include "platform/Process.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qv {

namespace {
bool IsExecutableFile(const std::string& path) {
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}
}  // namespace

std::string FindExecutable(const std::string& name) {
    if (name.empty()) return {};
    // A name holding a slash is checked as given, relative to the current directory, and is never
    // searched for on PATH.
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The "<=" lets a trailing colon yield one last empty entry: "/bin:" tries "/bin" and then
    // ".".
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string candidate = dir;
        candidate.push_back('/');
        candidate.append(name);
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

int StartProcess(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> storage;
    storage.reserve(arguments.size() + 1);
    storage.push_back(program);
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The strings in storage must outlive the spawn call, because argv only points into them.
    for (auto& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    // The pid is copied into the thread, which blocks in waitpid until the child exits.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return static_cast<int>(pid);
}

}  // namespace qv
