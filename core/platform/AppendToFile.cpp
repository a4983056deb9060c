#include "platform/AppendToFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Clock.h"

namespace qv {

namespace {
// Opens for append and takes the exclusive lock without waiting; -1 when the
// file cannot be opened or another writer holds it.
int OpenExclusive(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

int AppendToFile(const std::string& path, const std::string& text) {
    return AppendToFile(path, text, DefaultClock());
}

int AppendToFile(const std::string& path, const std::string& text, Clock& clock) {
    for (int attempt = 1; attempt <= kAppendTries; ++attempt) {
        int fd = OpenExclusive(path);
        if (fd >= 0) {
            const char* data = text.data();
            size_t left = text.size();
            while (left > 0) {
                ssize_t n = ::write(fd, data, left);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    break;  // a write error is ignored; the file is still closed
                }
                data += n;
                left -= static_cast<size_t>(n);
            }
            ::flock(fd, LOCK_UN);
            ::close(fd);
            return 1;
        }
        clock.SleepMs(kAppendRetryWaitMs);
    }
    return 0;
}

}  // namespace qv
