/*
 * Turns a timed input script into a list of actions and plays that list into the input feed while
 * the game runs. Parsing goes from text to lines to words to one action a line, each helper
 * handing back an empty string for success or the reason for refusal, and the first reason stops
 * the whole script. The finished list is sorted by time, and the player depends on that: it walks
 * the list with a single index and stops at the first action not yet due. Actions that last longer
 * than a frame leave a gesture behind, which later frames finish.
 */
#include "app/Replay.h"

#include "app/Options.h"
#include "platform/core/Quote.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace lr {
namespace {

// Split evenly over kSwipeFrames, this moves the touch 150 / 3 = 50 pixels a frame.
constexpr float kSwipeLength = 150.0f;  // pixels; well past the swipe threshold
constexpr int kSwipeFrames = 3;

// Splits on spaces, tabs and carriage returns; the last lets scripts with Windows line ends parse,
// since LoadReplay reads the file in binary and keeps them. The words are views into `line`, so
// they are valid only as long as its text is, and ParseLine uses their addresses to find its place
// in the line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Blanks at the end of the line leave `i` equal to `start`; without this test they would
        // add an empty word, and a blank line would no longer come out as no words at all.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The latest time a script may name, seconds: a day, the longest run the command line allows.
constexpr double kLatestTime = 86400.0;
// The largest position, pixels: twice the largest window (8192 points) for a high-density screen.
constexpr double kLargestPosition = 16384.0;

// A plain decimal number, as the command line takes them: no spaces, hex, NaN or infinity, nothing after it.
bool Number(std::string_view text, double& out) { return ParsePlainNumber(text, out); }

// The line without its comment: from a '#' outside a quoted text to the end.
std::string_view StripComment(std::string_view line) {
    // Follows the same quoting rules as ParseText, so that both agree on where a text ends: `text
    // "a#b" # note` keeps `text "a#b" `. A quote that never closes keeps the whole line, and
    // ParseText then reports it.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // Skips the escaped character, so the quote in `"a\"#b"` does not end the text and the '#'
        // after it stays. A backslash at the very end steps past the last character, which simply
        // ends the loop.
        if (quoted && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && line[i] == '#') {
            return line.substr(0, i);
        }
    }
    return line;
}

// `text "…"`: the rest of the line after the verb is one quoted text, in which \" is a quote and \\ a backslash.
std::string ParseText(std::string_view rest, ReplayAction& action) {
    // `rest` starts right behind the verb. Blanks before the opening quote are skipped, while
    // those inside the quotes are kept as typed.
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string_view::npos || rest[i] != '"') return "text takes a quoted text, as in text \"Ada\"";
    action.text.clear();
    // Starts one past the opening quote. The closing quote returns from inside the loop, so
    // running out of characters means the text was never closed. An empty text, `""`, is accepted.
    for (++i; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            // Comments were stripped before this point, so whatever is left here other than blanks
            // is a mistake in the script.
            if (rest.find_first_not_of(" \t\r", i + 1) != std::string_view::npos) {
                return "nothing may follow the quoted text but a comment";
            }
            return {};
        }
        // Checks the escaped character, then steps onto it so that the push below adds it without
        // its backslash: `\"` becomes `"`. Moving past it here also keeps an escaped quote from
        // being taken for the closing one.
        if (c == '\\') {
            if (i + 1 >= rest.size() || (rest[i + 1] != '"' && rest[i + 1] != '\\')) {
                return "in a quoted text a backslash comes before a quote or a backslash only";
            }
            ++i;
        }
        action.text.push_back(rest[i]);
    }
    return "the quoted text does not end";
}

// `pad VERB [arguments] [PAD]`: the pad's number, 0 when left out, comes last.
std::string ParsePad(const std::vector<std::string_view>& words, ReplayAction& action) {
    constexpr const char* kShape = "connect|disconnect [PAD], press|down|up BUTTON [PAD] or stick X Y [PAD]";
    if (words.size() < 3) return std::string("pad takes ") + kShape;
    const std::string_view verb = words[2];
    // How many arguments the verb must have, not counting the optional pad number. It drives both
    // the count check and the choice of what to parse further down.
    size_t wanted = 0;
    if (verb == "connect" || verb == "disconnect") {
        action.kind = verb == "connect" ? ReplayAction::Kind::PadConnect : ReplayAction::Kind::PadDisconnect;
    } else if (verb == "press" || verb == "down" || verb == "up") {
        action.kind = verb == "press"  ? ReplayAction::Kind::PadPress
                      : verb == "down" ? ReplayAction::Kind::PadDown
                                       : ReplayAction::Kind::PadUp;
        wanted = 1;
    } else if (verb == "stick") {
        action.kind = ReplayAction::Kind::PadStick;
        wanted = 2;
    } else {
        return "pad takes connect, disconnect, press, down, up or stick, not " + QuoteShort(verb);
    }
    // The time, `pad` and the verb are the first three words. One argument more than `wanted` must
    // be the pad number: `3.0 pad stick 0.5 -1 2` has six words, so three arguments against two
    // wanted, and the last one, 2, is the pad.
    const size_t arguments = words.size() - 3;
    if (arguments != wanted && arguments != wanted + 1) {
        return "pad " + std::string(verb) + " takes " +
               (wanted == 0   ? "an optional pad number"
                : wanted == 1 ? "BUTTON [PAD]"
                              : "X Y [PAD]") +
               ", got " + std::to_string(arguments) + " argument" + (arguments == 1 ? "" : "s");
    }
    if (arguments == wanted + 1) {
        const std::string_view number = words.back();
        int pad = -1;
        auto [end, err] = std::from_chars(number.data(), number.data() + number.size(), pad);
        // The end check refuses trailing characters, as in `1x`, and a number too large for an int
        // comes back as an error. When no number is given, this block is skipped and `action.pad`
        // keeps its default of 0.
        if (err != std::errc() || end != number.data() + number.size() || pad < 0 || pad > 255) {
            return QuoteShort(number) + " is not a pad number (0 to 255)";
        }
        action.pad = pad;
    }
    if (wanted == 1) {
        const std::optional<PadButton> button = PadButtonFromName(words[3]);
        // Names that resolve to StickLeft or a later enumerator are refused as well, so this check
        // rests on the order of PadButton: the buttons a script may press must stand before
        // StickLeft.
        if (!button || *button >= PadButton::StickLeft) {
            return "unknown pad button " + QuoteShort(words[3]) +
                   " (buttons: a b x y back guide start leftstick rightstick leftshoulder rightshoulder dpup "
                   "dpdown dpleft dpright)";
        }
        action.button = *button;
    } else if (wanted == 2) {
        double x = 0.0, y = 0.0;
        if (!Number(words[3], x) || !Number(words[4], y) || x < -1.0 || x > 1.0 || y < -1.0 || y > 1.0) {
            return QuoteShort(std::string(words[3]) + " " + std::string(words[4])) +
                   " is not a stick position (X and Y from -1 to 1, y up)";
        }
        action.stick = {static_cast<float>(x), static_cast<float>(y)};
    }
    return {};
}

// Parses one non-empty line into `action`; returns the reason it cannot, or an empty string.
std::string ParseLine(std::string_view code, const std::vector<std::string_view>& words, ReplayAction& action) {
    // `words` must not be empty; ParseReplay skips blank lines before calling. They must also be
    // views into `code`, which the text action relies on.
    if (!Number(words[0], action.at)) return QuoteShort(words[0]) + " is not a time in seconds";
    if (action.at < 0.0) return "the time " + QuoteShort(words[0]) + " is negative";
    if (action.at > kLatestTime) return "the time " + QuoteShort(words[0]) + " is later than a day (86400 s)";
    if (words.size() < 2) return "an action must follow the time";
    const std::string_view verb = words[1];
    const size_t arguments = words.size() - 2;
    // Checks the number of words after the verb. The branches below call it before they index into
    // `words`, so a short line gives a message instead of a read past the end.
    auto count = [&](size_t wanted, const char* shape) -> std::string {
        if (arguments == wanted) return {};
        return std::string(verb) + " takes " + shape + ", got " + std::to_string(arguments) + " argument" +
               (arguments == 1 ? "" : "s");
    };
    // Reads X and Y from `words[first]` and the word after it; the caller has already checked that
    // both exist. The values stay in window pixels with y down, and ReplayPlayer flips them when
    // it feeds the action.
    auto position = [&](size_t first) -> std::string {
        double x = 0.0, y = 0.0;
        if (!Number(words[first], x) || !Number(words[first + 1], y)) {
            return QuoteShort(std::string(words[first]) + " " + std::string(words[first + 1])) +
                   " is not a position in pixels";
        }
        if (x < 0.0 || y < 0.0) return "a position in pixels cannot be negative";
        if (x > kLargestPosition || y > kLargestPosition) return "a position in pixels cannot be beyond 16384";
        action.position = {static_cast<float>(x), static_cast<float>(y)};
        return {};
    };
    auto phase = [&](std::string_view word) -> std::string {
        if (word == "down") action.phase = ReplayAction::Phase::Down;
        else if (word == "move") action.phase = ReplayAction::Phase::Move;
        else if (word == "up") action.phase = ReplayAction::Phase::Up;
        else return std::string(verb) + " takes down, move or up, not " + QuoteShort(word);
        return {};
    };
    std::string problem;
    if (verb == "key" || verb == "keydown" || verb == "keyup") {
        action.kind = verb == "key"       ? ReplayAction::Kind::Key
                      : verb == "keydown" ? ReplayAction::Kind::KeyDown
                                          : ReplayAction::Kind::KeyUp;
        if (!(problem = count(1, "a key name")).empty()) return problem;
        const std::optional<Key> key = KeyFromName(words[2]);
        if (!key) {
            return "unknown key " + QuoteShort(words[2]) +
                   " (keys: A-Z 0-9 Return Space Escape Left Right Up Down ..., docs/testing.md lists them)";
        }
        action.key = *key;
    } else if (verb == "swipe") {
        action.kind = ReplayAction::Kind::Swipe;
        if (!(problem = count(1, "a direction")).empty()) return problem;
        const std::string_view d = words[2];
        if (d == "left") action.direction = ReplayAction::Direction::Left;
        else if (d == "right") action.direction = ReplayAction::Direction::Right;
        else if (d == "up") action.direction = ReplayAction::Direction::Up;
        else if (d == "down") action.direction = ReplayAction::Direction::Down;
        else return "swipe takes left, right, up or down, not " + QuoteShort(d);
    } else if (verb == "tap") {
        action.kind = ReplayAction::Kind::Tap;
        if (!(problem = count(2, "X Y")).empty()) return problem;
        return position(2);
    } else if (verb == "touch" || verb == "mouse") {
        action.kind = verb == "touch" ? ReplayAction::Kind::Touch : ReplayAction::Kind::Mouse;
        if (!(problem = count(3, "down|move|up X Y")).empty()) return problem;
        if (!(problem = phase(words[2])).empty()) return problem;
        // X and Y start at word 3 here, behind the phase, where a tap has them at word 2.
        return position(3);
    } else if (verb == "focus") {
        action.kind = ReplayAction::Kind::Focus;
        if (!(problem = count(1, "lost or gained")).empty()) return problem;
        if (words[2] == "lost") action.gained = false;
        else if (words[2] == "gained") action.gained = true;
        else return "focus takes lost or gained, not " + QuoteShort(words[2]);
    } else if (verb == "pad") {
        return ParsePad(words, action);
    } else if (verb == "text") {
        action.kind = ReplayAction::Kind::Text;
        // The text is taken from the line itself, because splitting into words would lose its runs
        // of spaces; for the same reason the words are not counted. The verb's offset comes from
        // its address: in `8.0 text "Ada"` it is 4, and adding the verb's 4 characters leaves `
        // "Ada"`.
        const size_t verbAt = static_cast<size_t>(verb.data() - code.data());
        return ParseText(code.substr(verbAt + verb.size()), action);
    } else if (verb == "quit") {
        action.kind = ReplayAction::Kind::Quit;
        return count(0, "no arguments");
    } else {
        return "unknown action " + QuoteShort(verb);
    }
    return {};
}

}  // namespace

// An empty script, or one of comments alone, is valid and gives an empty list rather than nothing.
std::optional<std::vector<ReplayAction>> ParseReplay(std::string_view text, std::string& error) {
    std::vector<ReplayAction> actions;
    int lineNumber = 0;
    size_t start = 0;
    // `<=` together with `start = end + 1` ends the loop after the last line, whether or not it
    // has a newline. For "a\nb", of size 3, `start` goes 0, 2, 4. A final newline adds one empty
    // line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Counted before blank and comment lines are skipped, so the numbers in messages match
        // what an editor shows.
        ++lineNumber;
        start = end + 1;
        line = StripComment(line);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;
        ReplayAction action;
        action.line = lineNumber;
        if (std::string problem = ParseLine(line, words, action); !problem.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + problem;
            return std::nullopt;
        }
        actions.push_back(action);
    }
    // The player stops at the first action that is not due, so an early action behind a later one
    // would be held back. Stability matters for actions of equal time, such as a `touch down` and
    // `touch move` written in that order.
    std::stable_sort(actions.begin(), actions.end(),
                     [](const ReplayAction& a, const ReplayAction& b) { return a.at < b.at; });
    return actions;
}

std::optional<std::vector<ReplayAction>> LoadReplay(const std::filesystem::path& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the replay " + path.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::optional<std::vector<ReplayAction>> actions = ParseReplay(text.str(), error);
    // Puts the path before the parser's message, giving "PATH: line N: reason".
    if (!actions) error = path.string() + ": " + error;
    return actions;
}

// --- Playing ---------------------------------------------------------------------------------------------------

ReplayPlayer::ReplayPlayer(Engine& owner, InputFeed& input, std::vector<ReplayAction> script, glm::vec2 size)
    : engine(owner), feed(input), actions(std::move(script)), screen(size) {
    // Enough for every gesture of a dense script to overlap; playing never grows it.
    gestures.reserve(64);
    // From here the engine calls EndFrame on this object, until the destructor removes it; the
    // engine and the feed are held by reference and must outlive the player. The loop after this
    // feeds what is already due, so that the first frame sees it.
    engine.AddService(this);
    while (next < actions.size() && actions[next].at <= Time::RealNow()) Feed(actions[next++]);
}

ReplayPlayer::~ReplayPlayer() { engine.RemoveService(this); }

// Both conditions are needed: after the last action is fed, its key release or the rest of its
// swipe may still be to come.
bool ReplayPlayer::Finished() const { return next == actions.size() && gestures.empty(); }

// Running gestures advance before new actions are fed. The other way round, a key fed now would be
// released in the same call, and no frame would see it down. One call feeds all the actions that
// have become due, so a long frame does not drop any.
void ReplayPlayer::EndFrame() {
    Advance();
    // The frame clock, which runs on while the game is paused, so a script can pause the game and resume it. A
    // small allowance for the rounding of a clock that adds up frame times.
    const double now = Time::RealNow() + 1e-9;
    while (next < actions.size() && actions[next].at <= now) Feed(actions[next++]);
}

// Moves each gesture on by one frame. Releases finish at once, because a gesture is first seen
// here in the frame after the one that queued it.
void ReplayPlayer::Advance() {
    for (size_t i = 0; i < gestures.size();) {
        Gesture& g = gestures[i];
        bool done = true;
        switch (g.kind) {
            case Gesture::Kind::KeyUp: feed.KeyUp(g.key); break;
            case Gesture::Kind::TouchUp: feed.TouchUp(0, g.to); break;
            case Gesture::Kind::PadUp: feed.PadButtonUp(g.pad, g.button); break;
            case Gesture::Kind::SwipeMove:
                // Steps 1 to 3 drag the touch and step 4 lifts it. On a 540 by 960 screen a left
                // swipe goes down at x = 270, moves to 220, 170 and 120, and then lifts at 120.
                ++g.step;
                if (g.step <= kSwipeFrames) {
                    feed.TouchMove(0, g.from + (g.to - g.from) * (static_cast<float>(g.step) / kSwipeFrames));
                    done = false;
                } else {
                    feed.TouchUp(0, g.to);
                }
                break;
        }
        if (done) {
            // Removes by moving the last gesture into this slot, which allocates nothing but does
            // not keep the order. `i` stays where it is so that the moved gesture still gets its
            // turn in this pass; advancing would leave it a frame behind.
            gestures[i] = gestures.back();
            gestures.pop_back();
        } else {
            ++i;
        }
    }
}

void ReplayPlayer::Feed(const ReplayAction& action) {
    auto later = [&](Gesture g) {
        if (gestures.size() < gestures.capacity()) gestures.push_back(g);
    };
    // Flips y from the window's top-down to the feed's bottom-up: on a screen 960 high, 100
    // becomes 860. It is computed for every kind of action, but only Tap, Touch and Mouse use it.
    const glm::vec2 at = ToFeed(action.position);
    switch (action.kind) {
        case ReplayAction::Kind::Key:
            feed.KeyDown(action.key);
            later({Gesture::Kind::KeyUp, action.key, {}, {}, 0});
            break;
        case ReplayAction::Kind::KeyDown: feed.KeyDown(action.key); break;
        case ReplayAction::Kind::KeyUp: feed.KeyUp(action.key); break;
        case ReplayAction::Kind::Swipe: {
            // A swipe has no position in the script and starts at the middle of the screen, a
            // point that the y flip leaves unchanged.
            const glm::vec2 from = screen * 0.5f;
            glm::vec2 delta(0.0f);
            switch (action.direction) {
                case ReplayAction::Direction::Left: delta = {-kSwipeLength, 0.0f}; break;
                case ReplayAction::Direction::Right: delta = {kSwipeLength, 0.0f}; break;
                case ReplayAction::Direction::Up: delta = {0.0f, kSwipeLength}; break;  // feed y grows upward
                case ReplayAction::Direction::Down: delta = {0.0f, -kSwipeLength}; break;
            }
            feed.TouchDown(0, from);
            // `Key::A` only fills the key's place in the positional initializer; SwipeMove does
            // not read it. Step 0 means that no move has been fed yet.
            later({Gesture::Kind::SwipeMove, Key::A, from, from + delta, 0});
            break;
        }
        case ReplayAction::Kind::Tap:
            // Only the press is fed now; the lift is queued at the same point, so the touch does
            // not move in between.
            feed.TouchDown(0, at);
            later({Gesture::Kind::TouchUp, Key::A, at, at, 0});
            break;
        // These feed one event each and queue nothing, so the script itself has to write the `up`
        // that matches a `down`.
        case ReplayAction::Kind::Touch:
        case ReplayAction::Kind::Mouse: {
            const bool touch = action.kind == ReplayAction::Kind::Touch;
            switch (action.phase) {
                case ReplayAction::Phase::Down: touch ? feed.TouchDown(0, at) : feed.MouseDown(at); break;
                case ReplayAction::Phase::Move: touch ? feed.TouchMove(0, at) : feed.MouseMove(at); break;
                case ReplayAction::Phase::Up: touch ? feed.TouchUp(0, at) : feed.MouseUp(at); break;
            }
            break;
        }
        case ReplayAction::Kind::Focus:
            // Input is released before the engine hears of the lost focus. Gestures already queued
            // stay in the list, and their remaining steps are still fed in the following frames.
            if (!action.gained) feed.ReleaseAll();
            engine.SetFocus(action.gained);
            break;
        case ReplayAction::Kind::PadConnect: feed.PadConnected(action.pad, "scripted gamepad"); break;
        case ReplayAction::Kind::PadDisconnect: feed.PadDisconnected(action.pad); break;
        case ReplayAction::Kind::PadPress: {
            feed.PadButtonDown(action.pad, action.button);
            // `button` and `pad` stand last in Gesture, so they are set by name rather than by
            // filling in all the fields before them.
            Gesture up{Gesture::Kind::PadUp};
            up.button = action.button;
            up.pad = action.pad;
            later(up);
            break;
        }
        case ReplayAction::Kind::PadDown: feed.PadButtonDown(action.pad, action.button); break;
        case ReplayAction::Kind::PadUp: feed.PadButtonUp(action.pad, action.button); break;
        // One stick action becomes two axis events on the left stick. The script's y already
        // points up, so nothing is flipped, and no gesture brings the stick back: the script must
        // write `stick 0 0` to centre it.
        case ReplayAction::Kind::PadStick:
            feed.PadAxisMoved(action.pad, PadAxis::LeftX, action.stick.x);
            feed.PadAxisMoved(action.pad, PadAxis::LeftY, action.stick.y);
            break;
        case ReplayAction::Kind::Text: feed.TypeText(action.text); break;
        case ReplayAction::Kind::Quit: engine.Quit(); break;
    }
}

}  // namespace lr
