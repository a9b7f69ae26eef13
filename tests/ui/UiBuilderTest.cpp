// The interface layout file: the shipped one reads, and a faulty one is refused with one message that names the
// entry and the fault.
#include <gtest/gtest.h>

#include <string>

#include "scenes/UiBuilder.h"

namespace lr::test {
namespace {

TEST(UiLayout, TheShippedLayoutReads) {
    std::string error;
    std::shared_ptr<const MenuLayout> layout = LoadMenuLayout(error);
    // A null layout ends the test here, with the loader's error printed, because the lines below
    // dereference it.
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(layout->scaleMode, CanvasScale::Fit);
    // Any positive price and any non-empty prize list pass, so retuning those values leaves the
    // test green; the scale mode above is pinned to one value.
    EXPECT_GT(layout->mysteryBoxPrice, 0);
    EXPECT_FALSE(layout->mysteryBoxPrizes.empty());
}

TEST(UiLayout, AFaultyLayoutIsRefusedNamingTheEntryAndTheFault) {
    struct Case {
        const char* name;
        const char* canvasChildren;  // the one canvas's children
        const char* message;         // part of the message
    };
    // Keep each row to a single fault, since a second one could be reported in its place and the
    // expected text would not be found.
    const Case cases[] = {
        {"unknown operation", R"([{"name": "A", "button": {"onClick": ["Jump"]}}])", "no operation is called \"Jump\""},
        {"flag missing", R"([{"name": "A", "button": {"onClick": ["SettingPanel"]}}])", "needs \"arg\": true or false"},
        {"argument not taken", R"([{"name": "A", "button": {"onClick": [{"call": "StartGame", "arg": 1}]}}])",
         "StartGame takes no argument"},
        {"unknown field", R"([{"name": "A", "bind": "revivePanle"}])", "no field is called \"revivePanle\""},
        {"label without text", R"([{"name": "A", "bind": "scoreText"}])", "scoreText needs a \"text\""},
        {"same name twice", R"([{"name": "A"}, {"name": "A"}])", "another object has this name"},
        {"hide of nothing", R"([{"name": "A", "button": {"onClick": [{"call": "Hide", "arg": "B"}]}}])",
         "no object is called \"B\""},
        {"copy of nothing", R"([{"name": "A", "text": {"value": ""}, "copies": "B"}])", "no object is called \"B\""},
        {"bad colour", R"([{"name": "A", "image": {"color": "red"}}])", "expected a colour"},
        {"unknown key", R"([{"name": "A", "colour": "#FFFFFF"}])", "unknown key \"colour\""},
        {"fill out of range", R"([{"name": "A", "image": {"amount": 2}}])", "must be 0..1"},
        {"unknown icon", R"([{"name": "A", "image": {"icon": "jetpak"}}])", "unknown icon \"jetpak\""},
    };
    for (const Case& c : cases) {
        // The raw string leaves the canvas, the array and the root object open, and the tail
        // closes them in that order: children [{"name": "A"}] give {"canvases": [{"name": "C",
        // "children": [{"name": "A"}]}]}.
        const std::string text = std::string(R"({"canvases": [{"name": "C", "children": )") + c.canvasChildren + "}]}";
        // Declared inside the loop so that a message from an earlier case cannot satisfy the
        // searches of this one.
        std::string error;
        EXPECT_FALSE(ParseMenuLayout(text, "menus.json", error)) << c.name;
        EXPECT_NE(error.find("menus.json: "), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        // The fault sits in the first canvas's children, so the message has to carry that path as
        // well as the file name.
        EXPECT_NE(error.find("canvases[0].children"), std::string::npos) << c.name << ": " << error;
    }
    // The scale mode belongs to the root object, so its fault has no canvas path and cannot be a
    // row of the table above.
    std::string error;
    EXPECT_FALSE(ParseMenuLayout(R"({"scale": "stretch", "canvases": [{"name": "C"}]})", "menus.json", error));
    EXPECT_NE(error.find("\"fit\" or \"blend\""), std::string::npos) << error;
}

}  // namespace
}  // namespace lr::test
