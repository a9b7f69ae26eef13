/*
 * Starts SDL's audio subsystem, tries one output device and undoes whatever succeeded, so nothing
 * stays open for the caller.
 */
#include "platform/sdl/AudioProbe.h"

#include <SDL.h>

#include "platform/sdl/QuietStderr.h"

namespace lr {

std::string ProbeAudio() {
    std::string problem;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            problem = std::string("no audio (") + SDL_GetError() + ")";
        } else {
            SDL_AudioSpec want{};
            want.freq = 44100;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 1024;
            // With no changes allowed, SDL converts to the device's own format itself, so a
            // different native format is no failure.
            const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
            if (device == 0) {
                // Copied before the subsystem is shut down, which could change SDL's error text.
                problem = std::string("no audio device (") + SDL_GetError() + ")";
            } else {
                SDL_CloseAudioDevice(device);
            }
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    return problem;
}

}  // namespace lr
