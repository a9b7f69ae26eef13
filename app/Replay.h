#pragma once
// Replays: timed input scripts for testers and QA, one action a line (docs/testing.md has the format):
//
//   # open the run, then dodge left
//   0.5   key Return
//   6.0   swipe left
//   7.25  tap 270 480
//   8.0   text "Ada"
//   30    quit
//
// A script is read whole before the run starts; the first malformed line refuses it, naming the line and the
// reason. While the game runs, ReplayPlayer feeds each action to the input service exactly as the window feeds
// a player's events (so taps and clicks reach the interface's buttons through the same pointer service as the
// window's), and a script drives the real game. Times are seconds since the game started on the frame clock
// (Time::RealNow, the event log's `rt`), which runs on while the game is paused or slowed: a script that pauses the
// game can resume it. Until the first pause or slow-down it equals the game time. Positions are window pixels, y down
// from the top-left corner.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"

namespace lr {

struct ReplayAction {
    enum class Kind : uint8_t {
        Key,
        KeyDown,
        KeyUp,
        Swipe,
        Tap,
        Touch,
        Mouse,
        Focus,
        PadConnect,
        PadDisconnect,
        PadPress,
        PadDown,
        PadUp,
        PadStick,
        Text,
        Quit
    };
    enum class Phase : uint8_t { Down, Move, Up };
    enum class Direction : uint8_t { Left, Right, Up, Down };

    double at = 0.0;  // seconds on the frame clock
    Kind kind = Kind::Quit;
    Key key = Key::A;                       // Key, KeyDown, KeyUp
    Direction direction = Direction::Left;  // Swipe
    Phase phase = Phase::Down;              // Touch, Mouse
    glm::vec2 position{0.0f};               // Tap, Touch, Mouse: window pixels, y down
    bool gained = false;                    // Focus
    PadButton button = PadButton::A;        // PadPress, PadDown, PadUp
    glm::vec2 stick{0.0f};                  // PadStick: -1..1, y up
    int pad = 0;                            // Pad...: the pad's number
    std::string text;                       // Text: what is typed, UTF-8
    int line = 0;                           // where it stands in the script, from 1
};

// Reads a whole script. On the first bad line returns nothing, with `error` as "line N: reason". Actions come out
// in the order of their times (a stable sort: actions of one time keep the script's order).
std::optional<std::vector<ReplayAction>> ParseReplay(std::string_view text, std::string& error);
// Reads the file and parses it; `error` names the file.
std::optional<std::vector<ReplayAction>> LoadReplay(const std::filesystem::path& path, std::string& error);

// Plays a parsed script into the engine's input service. An engine service: add it after the input feed. At the
// end of each frame it feeds every action whose time the frame clock has reached, so the next frame sees it (an
// action at 0 s is fed before the first frame). Gestures that span frames go on by themselves: a key press is
// down for one frame, a tap lifts in the next frame, a swipe drags 150 pixels over three frames and lifts in the
// fourth. Playing never allocates.
class ReplayPlayer final : public EngineService {
public:
    // `screen` is the window's size in pixels (for y flips and the swipes' starting point).
    ReplayPlayer(Engine& engine, InputFeed& feed, std::vector<ReplayAction> actions, glm::vec2 screen);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    void EndFrame() override;
    // Every action fed and every gesture finished.
    bool Finished() const;

private:
    struct Gesture {
        enum class Kind : uint8_t { KeyUp, TouchUp, SwipeMove, PadUp } kind;
        Key key = Key::A;
        glm::vec2 from{0.0f}, to{0.0f};   // feed pixels, y up
        int step = 0;                     // swipe: frames moved so far
        PadButton button = PadButton::A;  // PadUp
        int pad = 0;
    };
    void Feed(const ReplayAction& action);
    void Advance();
    glm::vec2 ToFeed(glm::vec2 window) const { return {window.x, screen.y - window.y}; }

    Engine& engine;
    InputFeed& feed;
    std::vector<ReplayAction> actions;
    size_t next = 0;
    glm::vec2 screen;
    std::vector<Gesture> gestures;  // reserved up front
};

}  // namespace lr
