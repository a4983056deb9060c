/*
 * Runs a test's helper program through posix_spawn, with no shell, and keeps its pid. Running,
 * Wait, Stop and Terminate poll waitpid with WNOHANG and set pid_ to -1 once the child is reaped,
 * so the child is reaped once and later calls return at once. WaitForPort probes a loopback port
 * until it accepts, and FindProgram picks the first executable candidate.
 */
#include "ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/Process.h"

extern char** environ;

namespace qv::test {

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child in order. Output opens on fd 1 in append mode, the dup2
    // must follow it so stderr shares that file, and stdin reads /dev/null.
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // The const_cast only fits posix_spawn's char* array; the strings of argv outlive the call.
    // posix_spawn does no PATH search, so argv[0] must be a path.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Setting pid_ to -1 after a failed spawn makes the other methods return early.
    if (rc != 0) pid_ = -1;
    return rc == 0;
}

bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // Reaping here discards the exit status, so a later Wait returns -1.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void ChildProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // 300 polls 10 ms apart give the child about 3 s to end after SIGTERM.
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    // After SIGKILL, a blocking waitpid reaps the child.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

int ChildProcess::Terminate(int timeoutMs) {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    return Wait(timeoutMs);
}

int ChildProcess::Wait(int timeoutMs) {
    if (pid_ <= 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A child ended by a signal also yields -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On a timeout Stop ends the child, so Wait never returns with it still running.
    Stop();
    return -1;
}

bool WaitForPort(uint16_t port, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // A fresh socket is made on each attempt, since one whose connect failed is not reused.
        // SOCK_CLOEXEC keeps it out of spawned children.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Candidates are tried in order, and an empty result from FindExecutable means no match.
std::string FindProgram(const std::vector<std::string>& candidates) {
    for (const std::string& c : candidates) {
        std::string found = FindExecutable(c);
        if (!found.empty()) return found;
    }
    return {};
}

}  // namespace qv::test
