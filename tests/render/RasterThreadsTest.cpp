// The software rasteriser's threads are spread a core each over the cores the process may use.
#include <sched.h>

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/sdl/Gl.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/RasterThreads.h"
#include "render/OffscreenRender.h"

namespace lr {
namespace {

TEST(RasterThreadsTest, EachOfTheSoftwareRasterisersThreadsHasACoreOfItsOwn) {
    std::string error;
    const std::unique_ptr<GlWindow> window = test::OpenOffscreenWindow({64, 64}, error);
    ASSERT_TRUE(window) << error;
    // glGetString needs a current GL context, so the window is opened first and held until the
    // test ends.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || std::string(renderer).find("llvmpipe") == std::string::npos) {
        GTEST_SKIP() << "not the software rasteriser: " << (renderer ? renderer : "?");
    }
    cpu_set_t allowed;
    // Pid 0 asks for the calling thread's own mask, which may hold fewer cores than the machine
    // has; the spread is judged against that number.
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    const int cores = CPU_COUNT(&allowed);
    if (cores < 2) GTEST_SKIP() << "one core: nothing to spread over";

    std::map<int, int> perCore;  // core -> threads on it
    const std::vector<RasterThread> threads = RasterThreads();
    for (const RasterThread& thread : threads) {
        SCOPED_TRACE(thread.number);
        cpu_set_t mask;
        ASSERT_EQ(sched_getaffinity(thread.id, sizeof(mask), &mask), 0);
        // A mask of exactly one core means the thread is pinned, so the loop below counts it once
        // in perCore.
        EXPECT_EQ(CPU_COUNT(&mask), 1);
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (!CPU_ISSET(core, &mask)) continue;
            EXPECT_TRUE(CPU_ISSET(core, &allowed)) << core;
            ++perCore[core];
        }
    }
    // With no threads found, the loops would check nothing and the test would pass.
    ASSERT_FALSE(threads.empty());
    // Threads per core, rounded up: 8 threads on 3 cores give (8 + 2) / 3 = 3, while 4 on 8 give
    // 11 / 8 = 1, so none may share.
    const int most = (static_cast<int>(threads.size()) + cores - 1) / cores;
    for (const auto& [core, count] : perCore) EXPECT_LE(count, most) << "core " << core;
}

}  // namespace
}  // namespace lr
