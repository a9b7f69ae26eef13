// The shop panel on the real game scene: what it offers, each purchase written through at once, too few coins, and
// the buy-hoverboard panel's offers.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ProfileKeys.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/services/ProfileStore.h"
#include "scenes/UiBuilder.h"
#include "support/MenuFixture.h"

namespace lr::test {
namespace {

// Drives the shop on the loaded menu scene by clicking its buttons, then compares the controller's
// counters, the labels, the profile store and the logged purchase events. The fixture's sink
// gathers the events while a test runs. OpenShop has to come before a click on an offer, and
// SetCoins after the load, since it writes to the live controller. Refusals are tested one coin
// below the price and purchases at the price itself. The last test needs no scene: it hands layout
// text to ParseMenuLayout and reads the error back.
class ShopPanelTest : public MenuFixture {
protected:
    ShopPanelTest() {
        // The lambda captures nothing and gets the fixture back through the context pointer given
        // as the last argument.
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                const nlohmann::json event = nlohmann::json::parse(line);
                // Purchase events are kept whole, so a test can read their what, price and balance
                // fields; other types are dropped.
                if (event["type"] == "purchase") static_cast<ShopPanelTest*>(self)->purchases.push_back(event);
            },
            this);
    }
    // Closed while purchases still exists, because the sink was given a raw pointer to this
    // fixture.
    ~ShopPanelTest() override { EventLog::Close(); }

    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    void OpenShop() {
        LoadMenus();
        RunFor(1.1);
        ASSERT_TRUE(ClickNamed("ShopTab"));
        ASSERT_TRUE(IsShown(ui().shopPanel));
    }
    void SetCoins(int coins) {
        controller().Coin = coins;
        controller().UpdateCoinsText();
    }
    int Stored(const char* key) { return driver.profile()->GetInt(key); }

    std::vector<nlohmann::json> purchases;
};

TEST_F(ShopPanelTest, EveryOfferShowsWhatItGivesAndCosts) {
    OpenShop();
    ASSERT_GE(ui().shopOffers.size(), 2u);
    for (size_t i = 0; i < ui().shopOffers.size(); ++i) {
        const ShopOffer& offer = ui().shopOffers[i];
        // Control names are built from the offer's index: offer 0 is bought with ShopOffer0Buy.
        const std::string row = "ShopOffer" + std::to_string(i);
        EXPECT_TRUE(IsReachableNamed(row + "Buy")) << row;
        EXPECT_GT(offer.price, 0) << row;
        // Either kind of goods is enough on its own, hence the sum.
        EXPECT_GT(offer.hoverboards + offer.keys, 0) << row;
    }
    // Labels read as goods and prices, with no token left.
    std::vector<std::string> texts;
    // The lambda receives itself as self because it cannot name itself in its own initializer, and
    // the recursion needs the explicit void. It walks the object tree depth first, so labels on a
    // panel that is not open are gathered too.
    const auto collect = [&texts](auto& self, const GameObject& object) -> void {
        if (const Text* label = object.GetComponent<Text>()) texts.push_back(label->text);
        for (const GameObject* child : object.Children()) self(self, *child);
    };
    collect(collect, *ui().shopPanel);
    collect(collect, *ui().buyHoverBoardPanel);
    for (const std::string& text : texts) EXPECT_EQ(text.find('{'), std::string::npos) << text;
    // The scene's label carries bold tags around the goods, while OfferGoods returns the plain
    // words.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "<b>5 HOVERBOARDS</b>"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(ui().shopOffers[0].price)), texts.end());
    // The first two numbers are hoverboards and keys. A count of one drops the number and the
    // plural, a zero part is left out, and two parts are joined by a plus sign.
    EXPECT_EQ(UIManager::OfferGoods({1, 0, 1}), "HOVERBOARD");
    EXPECT_EQ(UIManager::OfferGoods({5, 0, 1}), "5 HOVERBOARDS");
    EXPECT_EQ(UIManager::OfferGoods({0, 1, 1}), "KEY");
    EXPECT_EQ(UIManager::OfferGoods({1, 3, 1}), "HOVERBOARD + 3 KEYS");
    EXPECT_TRUE(IsReachableNamed("ShopFreeCoinsWatch"));
    ASSERT_TRUE(ClickNamed("ShopFreeCoinsWatch"));
    EXPECT_TRUE(IsShown(ui().ClaimFreeReward));
}

TEST_F(ShopPanelTest, EachPurchaseIsStoredAtOnceAndOneCoinShortBuysNothing) {
    // A base of one tells adding from overwriting: buying 5 hoverboards has to store 6.
    driver.profile()->SetInt(keys::kTotalHoverBoard, 1);
    OpenShop();
    for (size_t i = 0; i < ui().shopOffers.size(); ++i) {
        const ShopOffer offer = ui().shopOffers[i];
        const std::string row = "ShopOffer" + std::to_string(i);
        SCOPED_TRACE(row);
        // Read again for each offer, since the purchases before it have raised the totals.
        const int boards = Stored(keys::kTotalHoverBoard);
        const int keys = Stored(keys::kTotalKeys);

        SetCoins(offer.price - 1);
        ASSERT_TRUE(ClickNamed(row + "Buy"));
        EXPECT_TRUE(IsShown(ui().notEnoughCashPanel));
        // The notice goes away without a click, and the wait lets it do so before the same button
        // is clicked again.
        RunFor(1.6);
        EXPECT_FALSE(IsShown(ui().notEnoughCashPanel));
        EXPECT_EQ(controller().Coin, offer.price - 1);
        EXPECT_EQ(Stored(keys::kTotalHoverBoard), boards);
        EXPECT_EQ(Stored(keys::kTotalKeys), keys);

        SetCoins(offer.price);
        ASSERT_TRUE(ClickNamed(row + "Buy"));
        EXPECT_EQ(controller().Coin, 0);
        EXPECT_EQ(Stored(keys::kCoins), 0);
        EXPECT_EQ(Stored(keys::kTotalHoverBoard), boards + offer.hoverboards);
        EXPECT_EQ(Stored(keys::kTotalKeys), keys + offer.keys);
        EXPECT_EQ(controller().availableKeys, keys + offer.keys);
        EXPECT_EQ(controller().totalHoverBoardAvailable, boards + offer.hoverboards);
        for (const Ref<Text>& label : controller().hoverBoardText) {
            EXPECT_EQ(label->text, std::to_string(boards + offer.hoverboards));
        }
        for (const Ref<Text>& label : controller().keyTexts) EXPECT_EQ(label->text, std::to_string(keys + offer.keys));
        ASSERT_FALSE(purchases.empty());
        EXPECT_EQ(purchases.back()["what"], "offer:" + std::to_string(i));
        EXPECT_EQ(purchases.back()["price"], offer.price);
        EXPECT_EQ(purchases.back()["balance"], 0);
    }
    // One event for each offer means the refused attempts logged no purchase.
    EXPECT_EQ(purchases.size(), ui().shopOffers.size());
    // Kept over a relaunch.
    const int boards = Stored(keys::kTotalHoverBoard);
    LoadMenus();
    for (const Ref<Text>& label : controller().hoverBoardText) EXPECT_EQ(label->text, std::to_string(boards));
}

TEST_F(ShopPanelTest, TheBuyHoverboardPanelSellsHoverboards) {
    LoadMenus();
    RunFor(1.1);
    controller().HoverBoardFunction(true);
    Step();
    SetCoins(ui().shopOffers[0].price);
    ASSERT_TRUE(ClickNamed("BuyBoardOffer0Buy"));
    // The stored total equals the offer's own count, so this relies on a profile that starts
    // without hoverboards.
    EXPECT_EQ(Stored(keys::kTotalHoverBoard), ui().shopOffers[0].hoverboards);
    EXPECT_EQ(controller().Coin, 0);
}

TEST(ShopOffers, FaultyOffersAreRefusedNamingTheEntry) {
    struct Case {
        const char* shop;
        const char* children;
        const char* message;
    };
    // The first three entries leave the canvas without children, so the error has to come from the
    // offer. In the last the offer is valid but sits at index 0, and the button asks for offer 1,
    // one past the end.
    const Case cases[] = {
        {R"({"offers": [{"price": 10}]})", "[]", "an offer must give something"},
        {R"({"offers": [{"keys": 1}]})", "[]", "shop.offers[0].price"},
        {R"({"offers": [{"keys": 1, "price": 0}]})", "[]", "must be 1 to 1000000 coins"},
        {R"({"offers": [{"keys": 1, "price": 5}]})",
         R"([{"name": "A", "button": {"onClick": [{"call": "BuyShopOffer", "arg": 1}]}}])", "the shop has no offer 1"},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string(R"({"shop": )") + c.shop + R"(, "canvases": [{"name": "C", "children": )" + c.children + "}]}";
        std::string error;
        EXPECT_FALSE(ParseMenuLayout(text, "menus.json", error)) << c.shop;
        // Only part of the message is matched, so the text around it may change.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.shop << ": " << error;
    }
}

}  // namespace
}  // namespace lr::test
