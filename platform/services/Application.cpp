/*
 * Checks links and hands the accepted ones to the installed opener. OpenURL asks IsWebLink first
 * and looks for an opener second, so a bad link is reported as refused even when no opener is
 * installed. Both failures log the link through Printable and return false. The opener is a
 * borrowed pointer shared by the whole process, so it must stay alive until SetUrlOpener replaces
 * it.
 */
#include "platform/services/Application.h"

#include <cctype>
#include <string>

#include "platform/core/Log.h"

#ifndef LR_VERSION
#define LR_VERSION "0.0.0"
#endif

namespace lr {
namespace {

UrlOpener* currentOpener = nullptr;  // installed by the backend: the window's or the headless driver's

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The link as it may appear in one log line: cut short, control characters shown as '?'.
std::string Printable(std::string_view url) {
    constexpr size_t kShown = 200;
    std::string out;
    for (char c : url.substr(0, kShown)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    if (url.size() > kShown) out += "...";
    return out;
}

}  // namespace

std::string_view Application::Version() { return LR_VERSION; }

bool Application::IsWebLink(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    for (char c : url) {
        // Unsigned, because a signed char would make UTF-8 bytes negative and the test below would
        // refuse them.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    // A host comes first: something before any path, query or fragment.
    const size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

bool Application::OpenURL(std::string_view url) {
    if (!IsWebLink(url)) {
        LogWarning("refused to open the link '%s': only http and https links are opened", Printable(url).c_str());
        return false;
    }
    if (!currentOpener) {
        LogWarning("no link opener is installed; the link '%s' was not opened", Printable(url).c_str());
        return false;
    }
    return currentOpener->Open(url);
}

UrlOpener* Application::SetUrlOpener(UrlOpener* opener) {
    UrlOpener* previous = currentOpener;
    currentOpener = opener;
    return previous;
}

}  // namespace lr
