/*
 * Collects per-frame timings into histograms and answers percentiles and averages from them.
 * RecordRender and RecordPilot add to running totals for the frame in progress; EndFrame turns
 * those totals into samples and clears them, so both must run before the EndFrame that closes
 * their frame. The public functions reach the table through State and, without a current engine,
 * do nothing or answer zero or nullopt.
 */
#include "platform/core/FrameStats.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Engine.h"

namespace lr {
namespace {

// Bin 0 holds everything under 1 µs; bin i ≥ 1 holds [g^(i-1), g^i) µs with g = 1.01; the last one is open-ended
// (it starts at hours).
constexpr double kGrowth = 1.01;
// The last bin, 2399, starts at 1.01^2398 µs, about 6.4 hours.
constexpr size_t kBins = 2400;

class Histogram {
public:
    void Add(double micros) {
        ++bins[Bin(micros)];
        ++count;
    }
    void Clear() {
        bins.fill(0);
        count = 0;
    }
    uint64_t Count() const { return count; }
    // The middle of the bin that holds the p-th percentile sample (nearest rank).
    std::optional<double> Percentile(double p) const {
        if (count == 0) return std::nullopt;
        const double clamped = std::clamp(p, 0.0, 100.0);
        // Nearest rank, counted from 1: with 5 samples and p = 50, 2.5 rounds up to the 3rd
        // smallest. The max makes p = 0 pick the smallest sample instead of rank 0.
        const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(std::ceil(clamped / 100.0 * count)));
        uint64_t seen = 0;
        for (size_t i = 0; i < kBins; ++i) {
            seen += bins[i];
            if (seen >= rank) return Middle(i);
        }
        return Middle(kBins - 1);
    }

private:
    static size_t Bin(double micros) {
        if (!(micros >= 1.0)) return 0;  // also NaN and negatives
        // 100 µs gives floor(462.8) + 1 = bin 463, whose Middle is 1.01^462.5, about 99.7 µs.
        // Exactly 1 µs gives bin 1.
        const double index = std::floor(std::log(micros) / std::log(kGrowth)) + 1.0;
        // The limit is applied while the index is still a double, so an infinite time lands in the
        // last bin instead of reaching the cast.
        return static_cast<size_t>(std::min(index, static_cast<double>(kBins - 1)));
    }
    static double Middle(size_t bin) {
        if (bin == 0) return 0.5;
        // Half a step in the exponent is the geometric middle, so the answer is within about 0.5%
        // of a sample in this bin.
        return std::pow(kGrowth, static_cast<double>(bin) - 0.5);
    }

    std::array<uint64_t, kBins> bins{};
    uint64_t count = 0;
};

struct Table {
    Histogram simulation;
    Histogram render;
    Histogram pilot;
    double renderThisFrame = 0.0;
    double pilotThisFrame = 0.0;
    // Kept apart from the total, so a frame whose recorded time is 0 still counts as a sample.
    bool pilotedThisFrame = false;
    int drawCallsThisFrame = 0;
    bool renderedThisFrame = false;
    uint64_t drawCalls = 0;
};

// The current engine's table (made at its first use), or null without an engine.
Table* State() { return Engine::HasCurrent() ? &Engine::Current().Extension<Table>() : nullptr; }

}  // namespace

void FrameStats::RecordRender(double microseconds, int drawCalls) {
    Table* table = State();
    if (!table) return;
    Table& t = *table;
    t.renderThisFrame += std::max(0.0, microseconds);
    t.drawCallsThisFrame += std::max(0, drawCalls);
    t.renderedThisFrame = true;
}

void FrameStats::RecordPilot(double microseconds) {
    Table* table = State();
    if (!table) return;
    table->pilotThisFrame += std::max(0.0, microseconds);
    table->pilotedThisFrame = true;
}

void FrameStats::EndFrame(double frameMicroseconds) {
    Table* table = State();
    if (!table) return;
    Table& t = *table;
    // A 16000 µs frame with 5000 recorded by the renderer and 1000 by the pilot adds 10000. If the
    // recorded parts exceed the frame, the sample is 0. This histogram gets a sample from frames
    // without rendering too, so its count is the number of frames.
    t.simulation.Add(std::max(0.0, frameMicroseconds - t.renderThisFrame - t.pilotThisFrame));
    // Draw calls are added together with the render sample, which keeps render.Count() the right
    // divisor for DrawCallsPerFrame.
    if (t.renderedThisFrame) {
        t.render.Add(t.renderThisFrame);
        t.drawCalls += static_cast<uint64_t>(t.drawCallsThisFrame);
    }
    if (t.pilotedThisFrame) t.pilot.Add(t.pilotThisFrame);
    t.renderThisFrame = 0.0;
    t.drawCallsThisFrame = 0;
    t.renderedThisFrame = false;
    t.pilotThisFrame = 0.0;
    t.pilotedThisFrame = false;
}

void FrameStats::Reset() {
    Table* table = State();
    if (!table) return;
    Table& t = *table;
    t.simulation.Clear();
    t.render.Clear();
    t.pilot.Clear();
    // The unfinished frame's totals go too, or they would leak into the first sample after the
    // reset.
    t.renderThisFrame = 0.0;
    t.drawCallsThisFrame = 0;
    t.renderedThisFrame = false;
    t.pilotThisFrame = 0.0;
    t.pilotedThisFrame = false;
    t.drawCalls = 0;
}

uint64_t FrameStats::Frames() {
    const Table* t = State();
    return t ? t->simulation.Count() : 0;
}

uint64_t FrameStats::RenderedFrames() {
    const Table* t = State();
    return t ? t->render.Count() : 0;
}

std::optional<double> FrameStats::SimulationPercentile(double p) {
    const Table* t = State();
    return t ? t->simulation.Percentile(p) : std::nullopt;
}

std::optional<double> FrameStats::RenderPercentile(double p) {
    const Table* t = State();
    return t ? t->render.Percentile(p) : std::nullopt;
}

std::optional<double> FrameStats::PilotPercentile(double p) {
    const Table* t = State();
    return t ? t->pilot.Percentile(p) : std::nullopt;
}

std::optional<double> FrameStats::DrawCallsPerFrame() {
    const Table* t = State();
    if (!t || t->render.Count() == 0) return std::nullopt;
    return static_cast<double>(t->drawCalls) / static_cast<double>(t->render.Count());
}

}  // namespace lr
