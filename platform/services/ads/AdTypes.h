#pragma once
// The plain values of the advertising seam: advert formats, banner sizes and positions, requests with their
// key-value extras, errors, rewards and paid values. Nothing here talks to a network.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lr {

enum class AdFormat : uint8_t { Banner, Interstitial, Rewarded, AppOpen };
constexpr int kAdFormatCount = 4;

// "banner", "interstitial", "rewarded", "appopen": the names of the event log and the command line.
const char* AdFormatName(AdFormat format);

// Where a banner sits on the screen.
enum class AdPosition : uint8_t { Top, Bottom };

// A banner's size in density-independent pixels (a phone's points).
struct AdSize {
    int width = 320;
    int height = 50;
    // The standard banner, 320 x 50.
    static constexpr AdSize Banner() { return {320, 50}; }
};

enum class ScreenOrientation : uint8_t { Portrait, Landscape };

// What the game asks a network for: a plain request, or one with key-value extras (the content rating ...).
class AdRequest {
public:
    class Builder {
    public:
        Builder& AddExtra(std::string key, std::string value);
        AdRequest Build() const;

    private:
        std::vector<std::pair<std::string, std::string>> extras;
    };

    const std::vector<std::pair<std::string, std::string>>& Extras() const { return extras; }
    // The value of an extra, or empty when the request has none of that key.
    std::string_view Extra(std::string_view key) const;

private:
    std::vector<std::pair<std::string, std::string>> extras;
};

// Error codes, as the networks number them.
namespace ad_error {
inline constexpr int kInternal = 0;
inline constexpr int kInvalidRequest = 1;
inline constexpr int kNetwork = 2;
inline constexpr int kNoFill = 3;
inline constexpr int kNotReady = 4;        // shown before it loaded
inline constexpr int kAlreadyShown = 5;    // a full-screen advert is shown once
inline constexpr int kAnotherShowing = 6;  // another full-screen advert is on screen
inline constexpr int kShowFailed = 7;      // the network could not show it
}  // namespace ad_error

struct AdError {
    int code = ad_error::kInternal;
    std::string message;
};

// What a rewarded advert pays, as the network's unit is set up (the game decides what it grants).
struct Reward {
    std::string type;
    double amount = 0.0;
};

// The value an advert earned, reported by paid events: micro-units of the currency.
struct AdValue {
    int64_t valueMicros = 0;
    std::string currencyCode;
};

// The answer of the app-services SDK's dependency check.
enum class DependencyStatus : uint8_t {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

}  // namespace lr
