/*
 * Keeps one process-wide RenderStats, built on first use, behind both accessors.
 */
#include "platform/render/RenderStats.h"

namespace lr {

RenderStats& RenderStats::Writable() {
    static RenderStats stats;
    return stats;
}

const RenderStats& RenderStats::Last() { return Writable(); }

}  // namespace lr
