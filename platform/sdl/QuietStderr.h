#pragma once
// Silences the process's standard error while it lives. SDL's drivers load system libraries (ALSA, Wayland, JACK)
// that print their own complaints straight to standard error while SDL probes for a device; the game says what
// failed in one line of its own afterwards, so those probes run inside one of these.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace lr {

class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved < 0) return;
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved = -1;
};

}  // namespace lr
