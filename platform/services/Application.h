#pragma once
// Application queries and requests the game makes of the platform: its version string, and opening a web link in
// the system browser.
//
// Links go through one gate: only http and https links with a host are handed to the system; anything else (a
// file, an app intent, a script, text with spaces or control characters) is refused and logged, so no content or
// scene mistake can make the game open something that is not a web page. The system side is a seam: the window
// installs SDL's browser call (platform/sdl/SystemUrlOpener.h), the headless driver a recording opener so tests
// and soak runs never start a browser. With none installed a link is refused with a log line.

#include <string_view>

namespace lr {

// What actually opens a link once the gate has let it through.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Returns whether the system took the link.
    virtual bool Open(std::string_view url) = 0;
};

class Application {
public:
    // The game's version, as the build names it ("0.1.0").
    static std::string_view Version();

    // Whether `url` is a link the game may open: "http://" or "https://" (scheme in any case) followed by a host,
    // and no spaces or control characters anywhere.
    static bool IsWebLink(std::string_view url);
    // Opens a web link in the system browser. A link that is not a web link is refused with a log line naming it.
    // Returns whether the link was handed on and taken.
    static bool OpenURL(std::string_view url);

    // Installs the opener (null: none). Returns the previous one.
    static UrlOpener* SetUrlOpener(UrlOpener* opener);
};

}  // namespace lr
