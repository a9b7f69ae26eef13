// The privacy panel's name and age fields on the real game scene, typed into as a player types: through the input
// service's typing, into the field a tap focused.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ProfileKeys.h"
#include "platform/core/EventLog.h"
#include "platform/gui/UiPointer.h"
#include "platform/services/ProfileStore.h"
#include "support/MenuFixture.h"
#include "ui/SettingsScript.h"

namespace lr::test {
namespace {

class NameEntryTest : public MenuFixture {
protected:
    NameEntryTest() : MenuFixture(MenuOptions{.privacyAccepted = false}) {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                const nlohmann::json event = nlohmann::json::parse(line);
                if (event["type"] == "name") static_cast<NameEntryTest*>(self)->names.push_back(event["text"]);
            },
            this);
    }
    ~NameEntryTest() override { EventLog::Close(); }

    InputField& NameField() { return *ui().nameTxtField; }
    InputField& AgeField() { return *ui().ageTxtField; }
    std::string StoredName() { return driver.profile()->GetString(keys::kUserName); }

    std::vector<std::string> names;  // the `name` events' texts
};

TEST_F(NameEntryTest, ANameKeepsAsciiLettersAndSpacesWithoutLeadingOnesUpToTwelve) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"Mary-Jane", "MaryJane"},
        {"R2D2", "RD"},
        {"Zoë Renée", "Zo Rene"},
        {"Hi, there! :)", "Hi there "},
        {"   Max", "Max"},
        {"Jo Ann  ", "Jo Ann  "},
        {"Abcdefghijklm", "Abcdefghijkl"},
        {"\tTab\nName", "Tab Name"},
        {"<b>Bold</b>", "bBoldb"},
        {"", ""},
    };
    LoadMenus();
    ASSERT_TRUE(IsShown(ui().privacyPolicyPanel));
    TapField(NameField());
    ASSERT_EQ(driver.uiPointer()->Focused(), &NameField());
    for (const Case& c : cases) {
        Erase(20);
        Type(c.typed);  // one edit, as a paste is
        EXPECT_EQ(NameField().text, c.stored) << c.typed;
        EXPECT_EQ(StoredName(), c.stored) << c.typed;
        EXPECT_EQ(ui().userName, c.stored) << c.typed;
        ASSERT_FALSE(ui().inputNameTxt.empty());
        for (const Ref<Text>& label : ui().inputNameTxt) EXPECT_EQ(label->text, c.stored) << c.typed;
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), c.stored) << c.typed;
    }
}

TEST_F(NameEntryTest, TypedKeyByKeyTheNameIsStoredAtEachEditAndErasingItStoresNothing) {
    LoadMenus();
    TapField(NameField());
    for (const char* key : {" ", "A", "-", "d", "a", "7", " ", "L"}) Type(key);
    EXPECT_EQ(NameField().text, "Ada L");
    EXPECT_EQ(StoredName(), "Ada L");
    // The leading space is the first edit: it replaces the guest's name with nothing.
    const std::vector<std::string> expected = {"", "A", "Ad", "Ada", "Ada ", "Ada L"};
    EXPECT_EQ(names, expected);
    Erase(5);
    EXPECT_EQ(StoredName(), "");
    for (const Ref<Text>& label : ui().inputNameTxt) EXPECT_EQ(label->text, "");

    // Return ends the editing without pressing the panel's OK, and the name stays as typed.
    Type("Bo");
    Press(Key::Return);
    EXPECT_EQ(driver.uiPointer()->Focused(), nullptr);
    EXPECT_TRUE(IsShown(ui().privacyPolicyPanel));
    Type("b");  // nothing is focused any more
    EXPECT_EQ(StoredName(), "Bo");
    // The next launch shows the stored name on every label.
    LoadMenus();
    for (const Ref<Text>& label : ui().inputNameTxt) EXPECT_EQ(label->text, "Bo");
}

TEST_F(NameEntryTest, AnAgeKeepsDigitsUpToFourAndIsNeverStored) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {"1a2b3", "123"}, {"123456", "1234"}, {"", ""},         {"abc", ""},   {"0", ""},
        {"00", ""},       {"007", "7"},       {"2000", "2000"}, {"4 2", "42"}, {"١٢", ""},
    };
    LoadMenus();
    const std::string nameBefore = StoredName();
    TapField(AgeField());
    ASSERT_EQ(driver.uiPointer()->Focused(), &AgeField());
    for (const Case& c : cases) {
        Erase(20);
        Type(c.typed);
        EXPECT_EQ(AgeField().text, c.kept) << c.typed;
    }
    // Letters typed between digits disappear as they come and the digits close up.
    Erase(20);
    for (const char* key : {"1", "x", "9"}) Type(key);
    EXPECT_EQ(AgeField().text, "19");
    EXPECT_EQ(StoredName(), nameBefore);
    EXPECT_TRUE(names.empty());
}

TEST(SettingsScriptFilters, ALengthFromTheSceneCutsThere) {
    EXPECT_EQ(SettingsScript::CleanName("Alexandra", 4), "Alex");
    EXPECT_EQ(SettingsScript::CleanAge("123", 2), "12");
    EXPECT_EQ(SettingsScript::CleanName("  a  b  ", 20), "a  b  ");
}

}  // namespace
}  // namespace lr::test
