#pragma once
// Mesa's software rasteriser (llvmpipe) draws with a pool of threads, "llvmpipe-0" and on, that sleep between frames
// and all wake when a frame is flushed. Woken on the core of the thread that flushed, two of them often share one
// core for a whole frame while another idles: on two cores such a frame takes twice as long, and a run's 99th
// percentile is 40 ms instead of 25. Giving each of them a core of its own (of those the process may use, in turn)
// keeps them apart. Only the rasteriser's threads are moved, and under a GPU driver there are none.

#include <sys/types.h>

#include <vector>

namespace lr {

struct RasterThread {
    int number = 0;  // the N of "llvmpipe-N"
    pid_t id = 0;    // the thread's id
};

// The software rasteriser's threads of this process, by their number; none on other systems.
std::vector<RasterThread> RasterThreads();

// Places the software rasteriser's threads of this process a core each; the number of threads placed (0 when there
// are none, or fewer than two cores to spread them over). Call once the GL context exists.
int PlaceRasterThreads();

}  // namespace lr
