// The lanerunner binary run as a player or a script runs it: a screenshot offscreen, options refused with a
// reason, and a window refused with a clear line when there is no display.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string output;  // stdout and stderr together
};

Result RunGame(const std::string& environment, const std::string& arguments) {
    // In the sanitizer build the leak check at exit runs as everywhere: the GL driver's own allocations are
    // suppressed by tools/lsan.supp (LSAN_OPTIONS, set by the asan test preset), the game's own are not.
    const std::string command = "env " + environment + " " + LR_APP_PATH + " " + arguments + " 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class AppRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("lr_app_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string Profile() const { return "--profile-dir " + (folder / "profile").string(); }
    fs::path folder;
};

TEST_F(AppRun, DrawingOffscreenFillsTheReportsRenderFigures) {
    const Result r = RunGame("SDL_AUDIODRIVER=dummy",
                             Profile() + " --headless --render --autostart --frames 30 --size 108x192 --report");
    ASSERT_EQ(r.code, 0) << r.output;
    const size_t start = r.output.rfind("\n{");
    ASSERT_NE(start, std::string::npos) << r.output;
    const nlohmann::json report = nlohmann::json::parse(r.output.substr(start + 1));
    ASSERT_TRUE(report["render_us_p50"].is_number()) << r.output;
    EXPECT_GT(report["render_us_p50"].get<double>(), 0.0);
    EXPECT_GE(report["render_us_p99"].get<double>(), report["render_us_p50"].get<double>());
    ASSERT_TRUE(report["draw_calls"].is_number()) << r.output;
    EXPECT_GT(report["draw_calls"].get<double>(), 0.0);
}

TEST_F(AppRun, AScreenshotAtAMomentOfTheRunIsAPngOfTheAskedSize) {
    const fs::path shot = folder / "shot.png";
    const Result r = RunGame("SDL_AUDIODRIVER=dummy",
                             Profile() + " --screenshot " + shot.string() + " --at 8 --autostart --size 270x480");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("screenshot at 8.00 s"), std::string::npos) << r.output;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(image.width, 270u);
    EXPECT_EQ(image.height, 480u);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3 * 7) {
        colours.insert(static_cast<uint32_t>(pixels[i] >> 3) << 10 | static_cast<uint32_t>(pixels[i + 1] >> 3) << 5 |
                       static_cast<uint32_t>(pixels[i + 2] >> 3));
    }
    EXPECT_GT(colours.size(), 40u) << "the screenshot is nearly blank";
}

TEST_F(AppRun, BadRenderOptionsAreRefusedWithTheReason) {
    struct Case {
        const char* arguments;
        const char* reason;
    };
    const Case cases[] = {
        {"--size 10x10", "--size needs WIDTHxHEIGHT"},     {"--size 540", "--size needs WIDTHxHEIGHT"},
        {"--size 540x960x2", "--size needs WIDTHxHEIGHT"}, {"--at soon", "--at needs seconds of game time"},
        {"--at -1", "--at needs seconds of game time"},    {"--screenshot", "--screenshot needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result r = RunGame("", Profile() + " " + c.arguments);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    }
}

TEST_F(AppRun, AWindowWithNoDisplayIsOneClearLine) {
    // No display at all, and a display named that nothing answers on; no Wayland runtime folder either, whose
    // library would otherwise print a complaint of its own.
    const char* cases[] = {
        "-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR",
        "-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:4711",
    };
    for (const char* environment : cases) {
        SCOPED_TRACE(environment);
        const Result r = RunGame(std::string(environment) + " SDL_AUDIODRIVER=dummy", Profile());
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.output.find("no display to open a window on"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
}

}  // namespace
