/*
 * Turns the `--ads` text into an AdFaultPlan, and tells at which moments a fault strikes.
 * ParseAdFaults cuts the text at commas, splits each item into name, value and format, and looks
 * the name up in kFaults, which also supplies default durations. A fault becomes one rule;
 * "random" sets the plan's flag and seed instead. Everything is gathered in a local plan and
 * handed over only on success, so a refused list leaves `out` as it was.
 */
#include "platform/services/ads/AdFaults.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/core/Quote.h"

namespace lr {
namespace {

struct FaultInfo {
    AdFault fault;
    const char* name;
    double defaultSeconds;  // < 0: takes no value
};

// Rows stand in the order of the enum, because AdFaultName indexes the table by the fault's
// number.
constexpr FaultInfo kFaults[kAdFaultCount] = {
    {AdFault::NoFill, "nofill", -1.0},   {AdFault::SlowLoad, "slow", 8.0},
    {AdFault::NoShow, "noshow", -1.0},   {AdFault::Late, "late", 3.0},
    {AdFault::Twice, "twice", -1.0},     {AdFault::AfterReload, "reload", -1.0},
    {AdFault::Offline, "offline", 30.0}, {AdFault::ClosedEarly, "closeearly", -1.0},
};

// The error text in ParseAdFaults spells this limit out as 600, so the two change together.
constexpr double kMaxSeconds = 600.0;

// Decimal digits with at most one point ("2", "0.5", "12."): nothing else, so no sign, exponent or locale.
bool ParseSeconds(std::string_view text, double& out) {
    // "1.2.3" fails because its first and last points differ; with no point both searches return
    // npos and the text passes.
    if (text.empty() || text.size() > 16 || text.find_first_not_of("0123456789.") != std::string_view::npos ||
        text.find('.') != text.rfind('.') || text == ".") {
        return false;
    }
    // strtod needs a terminated string, which a view into the middle of the list is not.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // Under a locale with a decimal comma strtod stops at the point, so "0.5" is refused here
    // instead of being read as 0.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ParseFormat(std::string_view text, uint8_t& out) {
    for (int f = 0; f < kAdFormatCount; ++f) {
        if (text == AdFormatName(static_cast<AdFormat>(f))) {
            // One bit per format: "rewarded" is format 2, so the mask becomes 1 << 2 = 4.
            out = static_cast<uint8_t>(1u << f);
            return true;
        }
    }
    return false;
}

}  // namespace

const char* AdFaultName(AdFault fault) { return kFaults[static_cast<int>(fault)].name; }

bool StrikesAtLoad(AdFault fault) {
    return fault == AdFault::NoFill || fault == AdFault::SlowLoad || fault == AdFault::Late || fault == AdFault::Twice;
}

bool StrikesAtShow(AdFault fault) { return fault != AdFault::NoFill && fault != AdFault::SlowLoad; }

bool ParseAdFaults(std::string_view text, AdFaultPlan& out, std::string& error) {
    AdFaultPlan plan;
    // Only the whole text may be "none"; inside a list it is refused as an unknown fault.
    if (text == "none") {
        out = plan;
        return true;
    }
    if (text.empty()) {
        error =
            "--ads needs a list of faults (nofill, slow, noshow, late, twice, reload, offline, closeearly, "
            "random) or none";
        return false;
    }
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        // After the last item `start` passes the end and the loop stops. A trailing comma leaves
        // it exactly at the end, which gives one more, empty item that is refused.
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;

        std::string_view name = item;
        std::string_view format;
        std::string_view value;
        bool hasValue = false;
        // The format is cut off first, so "slow=5:banner" gives "slow", "5" and "banner", while
        // "slow:banner=5" fails on the format "banner=5".
        if (const size_t colon = name.find(':'); colon != std::string_view::npos) {
            format = name.substr(colon + 1);
            name = name.substr(0, colon);
        }
        if (const size_t equals = name.find('='); equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        if (name == "random") {
            uint32_t seed = 1;
            if (hasValue) {
                // A sign or a number beyond 32 bits sets `ec`; "12x" stops early and fails the
                // test of `end`.
                const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
                if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
                    error = "--ads: random takes a whole-number seed, not " + QuoteShort(value);
                    return false;
                }
            }
            if (!format.empty()) {
                error = "--ads: random strikes every format; keep a format to the faults it draws from";
                return false;
            }
            // Faults listed beside "random" still become rules. When it is given twice, the last
            // seed holds.
            plan.random = true;
            plan.seed = seed;
            continue;
        }
        const FaultInfo* info = nullptr;
        for (const FaultInfo& candidate : kFaults) {
            if (name == candidate.name) info = &candidate;
        }
        if (!info) {
            error = "--ads: unknown fault " + QuoteShort(item) +
                    " (nofill, slow, noshow, late, twice, reload, offline, closeearly, random, none)";
            return false;
        }
        AdFaultRule rule;
        rule.fault = info->fault;
        if (hasValue) {
            if (info->defaultSeconds < 0.0) {
                error = "--ads: " + std::string(info->name) + " takes no value, not " + QuoteShort(value);
                return false;
            }
            if (!ParseSeconds(value, rule.seconds) || rule.seconds < 0.1 || rule.seconds > kMaxSeconds) {
                error =
                    "--ads: " + std::string(info->name) + " needs seconds from 0.1 to 600, not " + QuoteShort(value);
                return false;
            }
        } else {
            rule.seconds = info->defaultSeconds < 0.0 ? 0.0 : info->defaultSeconds;
        }
        // Without a format the rule keeps its default mask, which covers all four.
        if (!format.empty() && !ParseFormat(format, rule.formats)) {
            error = "--ads: unknown advert format " + QuoteShort(format) + " (banner, interstitial, rewarded, appopen)";
            return false;
        }
        plan.rules.push_back(rule);
    }
    out = std::move(plan);
    return true;
}

}  // namespace lr
