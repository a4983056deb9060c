#include "PracticeServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace qv::test {

PracticeServer::PracticeServer(int slowMs) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvpractice-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) dir_ = made;
    logPath_ = dir_ + "/practice-log.txt";
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = QV_BINARY_DIR "/qv-practice";
    std::string slow = std::to_string(slowMs);
    std::vector<std::string> args = {program, "--http-port", "0", "--smtp-port", "0", "--log", logPath_,
                                     "--slow-ms", slow};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return;
    }
    pid_ = pid;
    // The first line names the ports: "HTTP 127.0.0.1:NNNN SMTP 127.0.0.1:MMMM".
    std::string line;
    char c;
    pollfd pfd{out[0], POLLIN, 0};
    while (line.size() < 200 && poll(&pfd, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    std::sscanf(line.c_str(), "HTTP 127.0.0.1:%d SMTP 127.0.0.1:%d", &httpPort_, &smtpPort_);
}

PracticeServer::~PracticeServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string PracticeServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(httpPort_) + path;
}

std::string PracticeServer::SmtpServer() const { return "127.0.0.1:" + std::to_string(smtpPort_); }

std::string PracticeServer::Log() const { return ReadFileOrEmpty(logPath_); }

}  // namespace qv::test
