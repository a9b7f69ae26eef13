// The upgrade shop on the real game scene: the six load steps after the menu opens, buying levels with coins through
// the panel's buttons, the top level, the advert's grant, and stored levels a damaged profile holds.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ProfileKeys.h"
#include "platform/core/EventLog.h"
#include "platform/services/ProfileStore.h"
#include "scenes/UiBuilder.h"
#include "support/MenuFixture.h"
#include "support/PowerUpFixture.h"

namespace lr::test {
namespace {

using Family = UIManager::UpgradeFamily;

class UpgradeShopTest : public MenuFixture {
protected:
    UpgradeShopTest() {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                const nlohmann::json event = nlohmann::json::parse(line);
                if (event["type"] == "purchase") static_cast<UpgradeShopTest*>(self)->purchases.push_back(event);
            },
            this);
    }
    ~UpgradeShopTest() override { EventLog::Close(); }

    static const std::array<Family, UIManager::kUpgradeFamilyCount>& Families() { return UIManager::UpgradeFamilies(); }
    int Level(const Family& f) { return ui().*f.level; }
    int StoredLevel(const Family& f) { return driver.profile()->GetInt(f.levelKey); }
    float Duration(const Family& f) { return driver.profile()->GetFloat(f.durationKey); }
    int Price(int level) { return ui().upgradePrices[static_cast<size_t>(level)]; }
    int Seconds(int level) { return ui().upgradedSeconds[static_cast<size_t>(level)]; }
    void SetCoins(int coins) {
        controller().Coin = coins;
        controller().UpdateCoinsText();
    }
    // Loads the menu and waits for the six load steps (0.5 to 1.0 s after its first frame).
    void OpenShop() {
        LoadMenus();
        RunFor(1.1);
        ASSERT_TRUE(ClickNamed("UpgradesTab"));
        ASSERT_TRUE(IsShown(ui().upgradePanel));
    }
    // The one seconds label shown, by its level position, or -1.
    int ShownSecondsLabel(const Family& f) {
        int shown = -1;
        const std::vector<Ref<Text>>& labels = ui().*f.secondsLabels;
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i]->gameObject().ActiveSelf()) {
                EXPECT_EQ(shown, -1) << f.name << ": two seconds labels are up";
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }
    int ShownPips(const Family& f) {
        int count = 0;
        for (const Ref<GameObject>& pip : ui().*f.pips) count += IsShown(pip) ? 1 : 0;
        return count;
    }
    // The family's state as the panel shows it, checked against its level.
    void ExpectShows(const Family& f, int level) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(Level(f), level);
        EXPECT_EQ(StoredLevel(f), level);
        EXPECT_FLOAT_EQ(Duration(f), static_cast<float>(Seconds(level)));
        ASSERT_NE(PowerUpsManager::ins, nullptr);
        EXPECT_FLOAT_EQ(PowerUpsManager::ins->*f.duration, static_cast<float>(Seconds(level)));
        EXPECT_EQ(ShownSecondsLabel(f), level - 1);
        for (const Ref<Text>& label : ui().*f.secondsLabels)
            EXPECT_EQ(label->text, std::to_string(Seconds(level)) + " s");
        EXPECT_EQ(ShownPips(f), level);
        const bool top = level >= UIManager::kMaxUpgradeLevel;
        EXPECT_EQ((ui().*f.priceLabel)->text, top ? "Max Upgraded" : std::to_string(Price(level)));
        EXPECT_EQ((ui().*f.coinButton)->interactable, !top);
        EXPECT_EQ((ui().*f.videoButton)->interactable, !top);
    }

    std::vector<nlohmann::json> purchases;
};

TEST_F(UpgradeShopTest, AFreshInstallWritesEveryLevelAsOneAndItsSecondsWithinASecond) {
    // Durations left by the power-up manager's own defaults are replaced by the shop's table.
    for (const Family& f : Families()) driver.profile()->SetFloat(f.durationKey, 30.0f);
    LoadMenus();
    ASSERT_EQ(ui().upgradePrices.size(), 9u);
    ASSERT_EQ(ui().upgradedSeconds.size(), 9u);
    for (const Family& f : Families()) {
        ASSERT_EQ((ui().*f.secondsLabels).size(), 8u) << f.name;
        ASSERT_EQ((ui().*f.pips).size(), 8u) << f.name;
        ASSERT_TRUE(ui().*f.priceLabel && ui().*f.coinButton && ui().*f.videoButton) << f.name;
        EXPECT_FALSE(driver.profile()->HasKey(f.levelKey)) << f.name;
    }
    // Each load step at its own time: magnet at 0.5 s, then one every tenth of a second.
    RunFor(0.45);
    EXPECT_FALSE(driver.profile()->HasKey(Families()[0].levelKey));
    RunFor(0.1);
    EXPECT_TRUE(driver.profile()->HasKey(Families()[0].levelKey));
    EXPECT_FALSE(driver.profile()->HasKey(Families()[1].levelKey));
    RunFor(0.5);
    for (const Family& f : Families()) ExpectShows(f, 1);
    EXPECT_TRUE(purchases.empty());
}

TEST_F(UpgradeShopTest, ABalanceOfThePriceBuysTheLevelAndOneCoinShortBuysNothing) {
    OpenShop();
    for (const Family& f : Families()) {
        SCOPED_TRACE(f.name);
        SetCoins(Price(1) - 1);
        ASSERT_TRUE(Click(ui().*f.coinButton));
        ExpectShows(f, 1);
        EXPECT_EQ(controller().Coin, Price(1) - 1);

        SetCoins(Price(1));
        ASSERT_TRUE(Click(ui().*f.coinButton));
        ExpectShows(f, 2);
        EXPECT_EQ(controller().Coin, 0);
        EXPECT_EQ(driver.profile()->GetInt(keys::kCoins), 0);
        for (const Ref<Text>& label : controller().CoinText) EXPECT_EQ(label->text, "0");
        ASSERT_FALSE(purchases.empty());
        EXPECT_EQ(purchases.back()["what"], std::string("upgrade:") + f.name);
        EXPECT_EQ(purchases.back()["price"], Price(1));
        EXPECT_EQ(purchases.back()["balance"], 0);
        EXPECT_EQ(purchases.back()["level"], 2);
    }
    EXPECT_EQ(purchases.size(), Families().size());
}

TEST_F(UpgradeShopTest, TheTopLevelShowsMaxUpgradedWithBothButtonsOffAlsoAfterARelaunch) {
    OpenShop();
    const Family& magnet = Families()[0];
    SetCoins(1000000);
    for (int level = 1; level < UIManager::kMaxUpgradeLevel; ++level) {
        ASSERT_TRUE(Click(ui().*magnet.coinButton)) << level;
        ExpectShows(magnet, level + 1);
    }
    const int left = controller().Coin;
    EXPECT_FALSE(Click(ui().*magnet.coinButton));  // off: a click does nothing
    EXPECT_FALSE(Click(ui().*magnet.videoButton));
    ui().UpgradeMagnetWithCoins();  // and nothing else raises it past the top
    ExpectShows(magnet, 8);
    EXPECT_EQ(controller().Coin, left);
    EXPECT_EQ(Duration(magnet), static_cast<float>(Seconds(8)));

    LoadMenus();
    RunFor(1.1);
    ExpectShows(magnet, 8);
    for (size_t i = 1; i < Families().size(); ++i) ExpectShows(Families()[i], 1);
}

TEST_F(UpgradeShopTest, TheHoverboardsAdvertRaisesOnlyTheHoverboardAtNoCost) {
    OpenShop();
    SetCoins(100);
    const Family& hoverboard = Families()[1];
    ASSERT_TRUE(Click(ui().*hoverboard.videoButton));
    EXPECT_TRUE(ui().isHoverboardUpgrade);
    for (size_t i = 0; i < Families().size(); ++i) {
        if (i != 1) {
            EXPECT_FALSE(ui().*Families()[i].pending) << Families()[i].name;
        }
    }
    ui().WatchAdUpgradeHoverboard();  // as the ad manager's reward dispatch calls it
    Step();
    EXPECT_FALSE(ui().isHoverboardUpgrade);
    ExpectShows(hoverboard, 2);
    for (size_t i = 0; i < Families().size(); ++i) {
        if (i != 1) ExpectShows(Families()[i], 1);
    }
    EXPECT_EQ(controller().Coin, 100);
    EXPECT_EQ(driver.profile()->GetInt(keys::kCoins), 100);
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0]["what"], "upgrade:hoverboard");
    EXPECT_EQ(purchases[0]["price"], 0);

    // An advert asked for at level 7 that pays after the top was bought with coins grants nothing more.
    driver.profile()->SetInt(hoverboard.levelKey, 7);
    LoadMenus();
    RunFor(1.1);
    ui().WatchAdHoverboard();
    SetCoins(Price(7));
    ui().UpgradeHoverboardWithCoins();
    ui().WatchAdUpgradeHoverboard();
    ExpectShows(hoverboard, 8);
}

TEST_F(UpgradeShopTest, AStoredLevelOutsideOneToEightIsPutBackInside) {
    struct Case {
        int stored;
        int loaded;
    };
    const Case cases[] = {{0, 1}, {-5, 1}, {9, 8}, {1000000, 8}, {5, 5}};
    for (const Case& c : cases) {
        for (const Family& f : Families()) driver.profile()->SetInt(f.levelKey, c.stored);
        LoadMenus();
        RunFor(1.1);
        for (const Family& f : Families()) ExpectShows(f, c.loaded);
    }
}

// A level bought in the shop lengthens that power-up: the run that follows in the same scene and the one after a
// reload both run its bar down over the level's seconds.
class UpgradedPowerUpTest : public PowerUpFixture {
protected:
    UpgradedPowerUpTest() {
        driver.profile()->SetInt(keys::kPrivacyPanel, 1);
        driver.profile()->SetInt(keys::kTotalKeys, 5);  // an established profile, so its coins stay
    }
    // Takes a magnet and returns how many game seconds it ran.
    double MagnetSeconds() {
        TakePickup(Pickup::Kind::Magnet);
        const double on = Time::Now();
        EXPECT_TRUE(manager().isMagnet);
        EXPECT_TRUE(RunUntil([&] { return !manager().isMagnet; }, 30.0));
        return Time::Now() - on;
    }
};

TEST_F(UpgradedPowerUpTest, ABoughtLevelLengthensThatPowerUpInTheNextRun) {
    UIManager* ui = nullptr;
    driver.profile()->SetInt(keys::kCoins, 250);
    LoadGame();
    RunFor(1.2);
    ui = UIManager::ins;
    EXPECT_FLOAT_EQ(manager().magnetTime, static_cast<float>(ui->upgradedSeconds[1]));
    ui->UpgradeMagnetWithCoins();
    const float two = static_cast<float>(ui->upgradedSeconds[2]);
    EXPECT_FLOAT_EQ(manager().magnetTime, two);
    EXPECT_FLOAT_EQ(manager().hoverboardTime, static_cast<float>(ui->upgradedSeconds[1]));
    EXPECT_FLOAT_EQ(driver.profile()->GetFloat(keys::kMagnetTime), two);
    // The run of this scene.
    StartRun();
    controller().canIncreaseGameSpeed = false;
    GameController::GameSpeed = 0.0f;
    Step();
    EXPECT_NEAR(MagnetSeconds(), two, 0.05);

    // A run after a reload, at the top level.
    driver.profile()->SetInt(keys::kMagnetUpgradeTimes, UIManager::kMaxUpgradeLevel);
    StartStandingRun();
    const float top = static_cast<float>(UIManager::ins->upgradedSeconds[UIManager::kMaxUpgradeLevel]);
    EXPECT_FLOAT_EQ(manager().magnetTime, top);
    TakePickup(Pickup::Kind::Magnet);
    const double on = Time::Now();
    RunFor(top * 0.5);
    EXPECT_NEAR(manager().magnetImage->fillAmount, 0.5f, 0.05f);  // half the bar after half the seconds
    ASSERT_TRUE(RunUntil([&] { return !manager().isMagnet; }, top));
    EXPECT_NEAR(Time::Now() - on, top, 0.05);
}

TEST(UpgradeTables, FaultyTablesAreRefusedNamingTheEntry) {
    struct Case {
        const char* upgrades;
        const char* message;
    };
    const Case cases[] = {
        {R"({"upgradePrices": [0, 1, 2, 3, 4, 5, 6, 7]})", "upgrades.upgradePrices"},
        {R"({"upgradePrices": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]})", "upgrades.upgradePrices"},
        {R"({"upgradePrices": [0, -1, 2, 3, 4, 5, 6, 7, 8]})", "upgrades.upgradePrices[1]"},
        {R"({"upgradedSeconds": [0, 8, 10, 9, 14, 16, 18, 20, 22]})", "shorter than the level before"},
        {R"({"upgradedSeconds": [0, 0, 10, 12, 14, 16, 18, 20, 22]})", "at least a second"},
        {R"({"upgradedSeconds": [0, 8.5, 10, 12, 14, 16, 18, 20, 22]})", "upgrades.upgradedSeconds[1]"},
        {R"({"prices": []})", "unknown key"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"upgrades": )") + c.upgrades + R"(, "canvases": [{"name": "C"}]})";
        std::string error;
        EXPECT_FALSE(ParseMenuLayout(text, "menus.json", error)) << c.upgrades;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.upgrades << ": " << error;
    }
    std::string error;
    const auto layout = ParseMenuLayout(
        R"({"upgrades": {"upgradePrices": [0, 5, 5, 5, 5, 5, 5, 5, 0], "upgradedSeconds": [0, 3, 3, 4, 5, 6, 7, 8, 9]},
            "canvases": [{"name": "C"}]})",
        "menus.json", error);
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ(layout->upgradedSeconds[1], 3);
}

}  // namespace
}  // namespace lr::test
