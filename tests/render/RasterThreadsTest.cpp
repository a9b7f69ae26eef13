// The software rasteriser's threads are spread a core each over the cores the process may use.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/Gl.h"
#include "platform/sdl/GlWindow.h"

namespace lr {
namespace {

TEST(RasterThreadsTest, EachOfTheSoftwareRasterisersThreadsHasACoreOfItsOwn) {
    std::string error;
    GlWindowConfig config;
    config.size = {64, 64};
    config.offscreen = true;
    const std::unique_ptr<GlWindow> window = GlWindow::Create(config, error);
    ASSERT_TRUE(window) << error;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || std::string(renderer).find("llvmpipe") == std::string::npos) {
        GTEST_SKIP() << "not the software rasteriser: " << (renderer ? renderer : "?");
    }
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    const int cores = CPU_COUNT(&allowed);
    if (cores < 2) GTEST_SKIP() << "one core: nothing to spread over";

    std::map<int, int> perCore;  // core -> threads on it
    int threads = 0;
    // Plain system calls, as in the game (see RasterThreads.cpp).
    DIR* dir = opendir("/proc/self/task");
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = readdir(dir)) {
        char path[320];
        std::snprintf(path, sizeof(path), "/proc/self/task/%s/comm", entry->d_name);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char name[32] = {};
        const ssize_t length = read(fd, name, sizeof(name) - 1);
        close(fd);
        if (length <= 0 || std::strncmp(name, "llvmpipe-", 9) != 0) continue;
        SCOPED_TRACE(name);
        ++threads;
        cpu_set_t mask;
        EXPECT_EQ(sched_getaffinity(static_cast<pid_t>(std::atol(entry->d_name)), sizeof(mask), &mask), 0);
        EXPECT_EQ(CPU_COUNT(&mask), 1);
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (!CPU_ISSET(core, &mask)) continue;
            EXPECT_TRUE(CPU_ISSET(core, &allowed)) << core;
            ++perCore[core];
        }
    }
    closedir(dir);
    ASSERT_GT(threads, 0);
    const int most = (threads + cores - 1) / cores;
    for (const auto& [core, count] : perCore) EXPECT_LE(count, most) << "core " << core;
}

}  // namespace
}  // namespace lr
