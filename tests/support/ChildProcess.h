#pragma once
// A server program started by a test and stopped at its end: started with
// an argument vector (no shell), its output sent to a file.
#include <sys/types.h>

#include <string>
#include <vector>

namespace qv::test {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] with the arguments; stdout and stderr go to `outputFile`.
    bool Start(const std::vector<std::string>& argv, const std::string& outputFile);
    // True while the process has not ended.
    bool Running();
    // SIGTERM, then SIGKILL when it has not ended within a few seconds.
    void Stop();
    // Waits at most `timeoutMs` for the process to end by itself: its exit
    // status, or -1 (it was then killed).
    int Wait(int timeoutMs);
    // SIGTERM and a wait of at most `timeoutMs`: the exit status, or -1 when
    // the process had to be killed or did not exit normally.
    int Terminate(int timeoutMs);

private:
    pid_t pid_ = -1;
};

// Connects to 127.0.0.1:port until it accepts or `timeoutMs` ran out.
bool WaitForPort(uint16_t port, int timeoutMs);

// The first of the candidates that is an executable file, else "".
std::string FindProgram(const std::vector<std::string>& candidates);

}  // namespace qv::test
