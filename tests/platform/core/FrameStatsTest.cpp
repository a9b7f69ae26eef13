// Frame timings for the run report: the simulation's share of each frame, the renderer's, and the engine they
// belong to.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/FrameStats.h"

namespace lr::test {
namespace {

TEST(FrameStatsTest, SplitsEachFrameBetweenTheSimulationAndTheRenderer) {
    Engine engine;
    EXPECT_FALSE(FrameStats::SimulationPercentile(50.0));
    for (int i = 0; i < 99; ++i) FrameStats::EndFrame(100.0);
    FrameStats::RecordRender(300.0, 10);
    FrameStats::RecordRender(100.0, 2);  // a second draw in the same frame adds up
    FrameStats::EndFrame(1000.0);

    EXPECT_EQ(FrameStats::Frames(), 100u);
    EXPECT_EQ(FrameStats::RenderedFrames(), 1u);
    // Percentiles are the middle of a bin 1% wide.
    EXPECT_NEAR(*FrameStats::SimulationPercentile(50.0), 100.0, 1.0);
    EXPECT_NEAR(*FrameStats::SimulationPercentile(100.0), 600.0, 6.0);
    EXPECT_NEAR(*FrameStats::RenderPercentile(50.0), 400.0, 4.0);
    EXPECT_DOUBLE_EQ(*FrameStats::DrawCallsPerFrame(), 12.0);

    FrameStats::Reset();
    EXPECT_EQ(FrameStats::Frames(), 0u);
    EXPECT_FALSE(FrameStats::DrawCallsPerFrame());
}

TEST(FrameStatsTest, KeepABuiltInPlayersTimeOutOfTheSimulation) {
    Engine engine;
    EXPECT_FALSE(FrameStats::PilotPercentile(50.0));
    FrameStats::EndFrame(100.0);  // a frame without the player
    for (int i = 0; i < 3; ++i) {
        FrameStats::RecordPilot(30.0);
        FrameStats::RecordPilot(10.0);  // adds up, as the renderer's does
        FrameStats::RecordRender(20.0, 1);
        FrameStats::EndFrame(100.0);
    }
    EXPECT_EQ(FrameStats::Frames(), 4u);
    EXPECT_NEAR(*FrameStats::SimulationPercentile(100.0), 100.0, 1.0);
    EXPECT_NEAR(*FrameStats::SimulationPercentile(50.0), 40.0, 0.4);
    // Over the frames it played in only.
    EXPECT_NEAR(*FrameStats::PilotPercentile(50.0), 40.0, 0.4);
    EXPECT_NEAR(*FrameStats::PilotPercentile(1.0), 40.0, 0.4);
    { const FrameStats::PilotScope timed; }
    FrameStats::EndFrame(100.0);
    EXPECT_LT(*FrameStats::PilotPercentile(1.0), 40.0);
    FrameStats::Reset();
    EXPECT_FALSE(FrameStats::PilotPercentile(50.0));
}

TEST(FrameStatsTest, BelongToTheEngineAndStartEmptyWithTheNext) {
    {
        Engine engine;
        FrameStats::RecordRender(50.0, 3);
        FrameStats::EndFrame(80.0);
        EXPECT_EQ(FrameStats::Frames(), 1u);
    }
    // Without an engine nothing is kept.
    FrameStats::EndFrame(80.0);
    EXPECT_EQ(FrameStats::Frames(), 0u);
    EXPECT_FALSE(FrameStats::RenderPercentile(50.0));
    Engine next;
    EXPECT_EQ(FrameStats::Frames(), 0u);
    EXPECT_EQ(FrameStats::RenderedFrames(), 0u);
    EXPECT_FALSE(FrameStats::SimulationPercentile(99.0));
}

}  // namespace
}  // namespace lr::test
