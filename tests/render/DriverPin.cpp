// Keeps the EGL and Mesa driver libraries loaded for the whole test program. SDL loads them when a window is made
// and unloads them when it is gone; memory the driver keeps for the life of the process is then no longer reachable
// from the driver's static data, and the leak checker reports it (from a module it can no longer name), although
// it is not the game's. Loaded once and kept, that memory stays reachable and real leaks still show.
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct DriverPin {
    DriverPin() {
        for (const char* library :
             {"libEGL.so.1", "libEGL_mesa.so.0", "libGLESv2.so.2", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
            dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        }
    }
};
const DriverPin pin;

}  // namespace
