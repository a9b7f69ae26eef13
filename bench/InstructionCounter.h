// Counts the instructions the calling thread retires in user space, through the kernel's performance counters.
// Where the kernel does not allow it (a locked-down container, a machine without the counter) Available() is false
// and Read() gives 0, so a benchmark falls back to time alone.
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace lr::bench {

class InstructionCounter {
public:
    InstructionCounter() {
        perf_event_attr attr;
        std::memset(&attr, 0, sizeof attr);
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (fd >= 0) close(fd);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool Available() const { return fd >= 0; }
    uint64_t Read() const {
        uint64_t value = 0;
        if (fd < 0 || read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return 0;
        return value;
    }

private:
    int fd = -1;
};

}  // namespace lr::bench
