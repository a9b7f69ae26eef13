#pragma once
// The headless stand-in for the system browser: remembers every link it was asked to open, in order, and opens
// nothing. The headless driver installs one for its lifetime.

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Application.h"

namespace lr {

class RecordingUrlOpener final : public UrlOpener {
public:
    bool Open(std::string_view url) override {
        opened.emplace_back(url);
        return true;
    }
    const std::vector<std::string>& Opened() const { return opened; }
    void Clear() { opened.clear(); }

private:
    std::vector<std::string> opened;
};

}  // namespace lr
