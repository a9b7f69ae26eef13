#pragma once
// Faults the simulated ad network can be asked for (`--ads`), so testers can see the game meet what real networks
// do: no fill, slow loads, adverts that fail to show, callbacks that come late, twice or only after the scene was
// reloaded, the network lost in the middle of an advert, an advert closed before its reward.
//
// The grammar (docs/command-line.md): a comma-separated list of NAME[=VALUE][:FORMAT], or "none".
//
//   nofill          loads fail with "no fill"
//   slow[=S]        loads take S seconds (default 8)
//   noshow          showing a full-screen advert fails
//   late[=S]        every callback comes S seconds late (default 3)
//   twice           every callback comes twice
//   reload          a shown advert's callbacks come only after the game has loaded a scene again
//   offline[=S]     the network drops in the middle of a full-screen advert, for S seconds (default 30)
//   closeearly      full-screen adverts are closed before their end (a rewarded one pays nothing)
//   random[=SEED]   instead of every time, each load and each showing draws one of the listed faults (all of them
//                   when none is listed) a third of the time, from the seed (default 1)
//
// FORMAT (banner, interstitial, rewarded, appopen) keeps a fault to adverts of that format.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ads/AdTypes.h"

namespace lr {

enum class AdFault : uint8_t { NoFill, SlowLoad, NoShow, Late, Twice, AfterReload, Offline, ClosedEarly };
constexpr int kAdFaultCount = 8;

// The fault's name on the command line ("nofill" ...).
const char* AdFaultName(AdFault fault);
// Whether it strikes when an advert loads (else when one is shown); late and twice strike at both.
bool StrikesAtLoad(AdFault fault);
bool StrikesAtShow(AdFault fault);

struct AdFaultRule {
    AdFault fault = AdFault::NoFill;
    double seconds = 0.0;    // slow, late, offline
    uint8_t formats = 0x0f;  // bit (1 << format) for each format it strikes
    bool Strikes(AdFormat format) const { return (formats >> static_cast<int>(format)) & 1; }
};

struct AdFaultPlan {
    std::vector<AdFaultRule> rules;
    bool random = false;
    uint32_t seed = 1;
    bool Empty() const { return rules.empty() && !random; }
};

// Parses the `--ads` value. On a bad one returns false with `error` set to one line saying what is wrong.
bool ParseAdFaults(std::string_view text, AdFaultPlan& out, std::string& error);

}  // namespace lr
