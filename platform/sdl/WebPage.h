#pragma once
// The browser page around the game (the Emscripten build only): the loop on the page's animation frames and the
// profile kept in the browser's storage.
//
// The page (web/index.html with web/runtime.js) mounts the profile folder on IndexedDB and fills it before main
// runs; here every write the profile store commits starts a copy of that folder back into IndexedDB. Copies never
// overlap: a write during a copy starts one more when it ends. The canvas, its size in device pixels, touches,
// keys, focus and the tab's visibility come through SDL's own Emscripten driver.

#include "platform/services/ProfileStore.h"

namespace lr::WebPage {

// Hands the loop to the page: `frame` runs once an animation frame until it returns false, then `done` runs once
// and the loop stops. Returns at once; the game goes on after main has returned.
void RunFrames(bool (*frame)(void* context), void (*done)(void* context), void* context);

// Copies the profile folder into the browser's storage after every committed write, and once now.
void KeepInBrowserStorage(ProfileStore& store);

}  // namespace lr::WebPage
