// The system's browser through SDL.
#include <string>

#include <SDL.h>

#include "platform/sdl/SystemUrlOpener.h"

#include "platform/core/Log.h"

namespace lr {
namespace {

class SdlUrlOpener final : public UrlOpener {
public:
    bool Open(std::string_view url) override {
        // SDL_OpenURL reports success even when nothing opened the link; a failure it does see is logged.
        const std::string link(url);
        if (SDL_OpenURL(link.c_str()) != 0) {
            LogWarning("could not open the link '%s': %s", link.c_str(), SDL_GetError());
            return false;
        }
        return true;
    }
};

}  // namespace

UrlOpener& SystemUrlOpener() {
    static SdlUrlOpener opener;
    return opener;
}

}  // namespace lr
