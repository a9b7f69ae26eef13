// The audio check before the window opens: a missing device is one reason in the game's own words, and the audio
// libraries SDL loads (ALSA prints a screenful when there is no sound card) say nothing on standard error.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/AudioProbe.h"

namespace lr::test {
namespace {

// What `run` writes to file descriptor 2.
template <class F>
std::string Stderr(F&& run) {
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    std::rewind(capture);
    for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture)) text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

TEST(AudioProbe, AMissingDeviceIsAReasonAndTheLibrariesStayQuiet) {
    struct Case {
        const char* driver;
        bool opens;  // whether a device opens whatever the machine has
        bool fails;  // whether it fails whatever the machine has
    };
    const Case cases[] = {
        {"dummy", true, false},
        {"nonexistent", false, true},
        {"alsa", false, false},  // no sound card on a build machine: ALSA's own messages
        {"pulseaudio", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, c.driver, SDL_HINT_OVERRIDE);
        std::string problem;
        const std::string printed = Stderr([&] { problem = ProbeAudio(); });
        EXPECT_EQ(printed, "");
        if (c.opens) {
            EXPECT_EQ(problem, "");
        }
        if (c.fails) {
            EXPECT_NE(problem.find("no audio"), std::string::npos) << problem;
        }
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

}  // namespace
}  // namespace lr::test
