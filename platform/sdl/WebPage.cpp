#include "platform/sdl/WebPage.h"

#include <emscripten.h>

namespace lr::WebPage {
namespace {

struct Loop {
    bool (*frame)(void*);
    void (*done)(void*);
    void* context;
    bool drawn = false;
};

void Turn(void* arg) {
    Loop* loop = static_cast<Loop*>(arg);
    if (loop->frame(loop->context)) {
        if (!loop->drawn) {
            loop->drawn = true;
            EM_ASM(Module.laneRunner.frameDrawn(););  // the page's load time ends here
        }
        return;
    }
    emscripten_cancel_main_loop();
    loop->done(loop->context);
    delete loop;
}

}  // namespace

void RunFrames(bool (*frame)(void*), void (*done)(void*), void* context) {
    // 0 frames a second: the browser's animation frames pace the loop (vsync, and none while the tab is hidden).
    // No simulated endless loop: the caller returns, and what the loop uses must outlive it.
    emscripten_set_main_loop_arg(&Turn, new Loop{frame, done, context}, 0, 0);
}

void KeepInBrowserStorage(ProfileStore& store) {
    // runtime.js coalesces the copies and reports failures on the console.
    store.SetWriteListener([] { EM_ASM(Module.laneRunner.saveProfile();); });
    EM_ASM(Module.laneRunner.saveProfile(););
}

}  // namespace lr::WebPage
