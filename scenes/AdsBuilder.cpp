/*
 * Reads the advert settings from JSON text and builds the scene objects that show adverts. Both
 * loading entry points end in the same reader, which fills an AdsContent for BuildAds to copy into
 * the manager and app-open components. BuildAds then makes two canvases under one root, a lower
 * one for the waiting panels and a higher one for the banner and the full-screen advert. Small
 * helpers create the rectangles, images and labels, and the pointers to the finished pieces are
 * stored in the manager and in AdScreens, which is how they are reached later.
 */
#include "scenes/AdsBuilder.h"

#include "ads/AdScreens.h"
#include "platform/content/ContentReader.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/gui/Widgets.h"
#include "scenes/Assets.h"
#include "ui/UiPanel.h"

namespace lr {
namespace {

// Serves twice: joined to the asset folder it is the file to open, and on its own it is the source
// name given to the reader.
constexpr const char* kAdsFile = "scenes/ads.json";

// Above every menu (orders 0 to 5); the adverts above the panels that lead to them.
constexpr int kPanelsOrder = 900;
constexpr int kAdvertsOrder = 1000;

// Fills `content` section by section as it reads, with no rollback, so use `content` only when
// this returns true. `error` is written only on failure.
bool Read(ContentReader& reader, AdsContent& content, std::string& error) {
    const ContentEntry root = reader.Root();
    root.Object({"manager", "appOpen"});
    const ContentEntry manager = root["manager"];
    if (manager.Object()) {
        ReadSettings(manager, content.manager);
        // Has to follow ReadSettings: the section's keys are named there and not here, so
        // leftovers can be told apart only once it has asked for its own.
        manager.NoOtherKeys();
    }
    const ContentEntry appOpen = root["appOpen"];
    if (appOpen.Object()) {
        ReadSettings(appOpen, content.appOpen);
        appOpen.NoOtherKeys();
    }
    // Problems collect in the reader, so one check after both sections covers the whole document.
    if (!reader.Ok()) error = reader.Error();
    return reader.Ok();
}

// Anchors are fractions of the parent with y growing downward: {0.5, 0} is the middle of the top
// edge, and a negative y offset from an anchor at 1 moves up. The pivot is not a parameter, so
// callers that need a particular one set it on the UiRect afterwards.
GameObject* Widget(Engine& engine, GameObject* parent, const char* name, glm::vec2 anchor, glm::vec2 position,
                   glm::vec2 size) {
    GameObject* object = engine.CreateObject(name, parent);
    object->AddComponent<UiRect>()->Place(anchor, position, size);
    return object;
}

// Takes its size from the parent, so a label made this way follows its tag or button without
// measurements of its own.
GameObject* Filling(Engine& engine, GameObject* parent, const char* name) {
    GameObject* object = engine.CreateObject(name, parent);
    object->AddComponent<UiRect>()->Stretch();
    return object;
}

Image* Panel(GameObject* object, glm::vec4 color, float radius = 0.0f) {
    auto* image = object->AddComponent<Image>();
    image->color = color;
    image->cornerRadius = radius;
    return image;
}

Text* Label(GameObject* object, const char* text, float size, glm::vec3 color = glm::vec3(1.0f)) {
    auto* label = object->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = size;
    label->color = color;
    label->align = TextAlign::Center;
    return label;
}

// The yellow tag every test advert carries.
GameObject* TestTag(Engine& engine, GameObject* parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                    float text) {
    GameObject* tag = Widget(engine, parent, "TestAdvertTag", anchor, position, size);
    // The corner radius follows the tag's height, so both sizes in use look alike: 36 high gives
    // 9, 84 high gives 21.
    Panel(tag, {1.0f, 0.84f, 0.25f, 1.0f}, size.y * 0.25f);
    Label(Filling(engine, tag, "TestAdvertLabel"), "<b>Test advert</b>", text, {0.15f, 0.12f, 0.05f});
    return tag;
}

// A card in the middle of a dimmed screen that says one thing while the game waits for an advert.
GameObject* WaitPanel(Engine& engine, GameObject* canvas, const char* name, const char* panelName, const char* line,
                      const char* icon) {
    GameObject* panel = Filling(engine, canvas, name);
    panel->AddComponent<UiPanel>()->panelName = panelName;
    // The dimmed layer also swallows clicks, so the menus beneath can't be pressed while the panel
    // is up.
    Panel(panel, {0.02f, 0.03f, 0.08f, 0.6f})->blocksClicks = true;
    GameObject* card = Widget(engine, panel, "Card", {0.5f, 0.5f}, {0.0f, 0.0f}, {820.0f, 420.0f});
    Panel(card, {0.13f, 0.17f, 0.28f, 1.0f}, 40.0f);
    GameObject* mark = Widget(engine, card, "Icon", {0.5f, 0.0f}, {0.0f, 60.0f}, {120.0f, 120.0f});
    mark->GetComponent<UiRect>()->pivot = {0.5f, 0.0f};
    auto* image = mark->AddComponent<Image>();
    image->icon = icon;
    image->color = {1.0f, 0.84f, 0.25f, 1.0f};
    // Pivoted at its bottom edge, the text fills 180 to 360 of the card's 420 height. The icon,
    // pivoted at its top, fills 60 to 180, so the two just meet; enlarging either makes them
    // overlap.
    GameObject* text = Widget(engine, card, "Text", {0.5f, 1.0f}, {0.0f, -60.0f}, {740.0f, 180.0f});
    text->GetComponent<UiRect>()->pivot = {0.5f, 1.0f};
    Label(text, line, 52.0f);
    // Starts hidden; the returned pointer is what the caller keeps to show it.
    panel->SetActive(false);
    return panel;
}

// `screens` must already exist, as its fields are filled in along the way. Unlike the waiting
// panels, the banner and the full-screen advert are left active here.
void BuildAdvertScreens(Engine& engine, GameObject* root, AdScreens& screens) {
    GameObject* canvasObject = engine.CreateObject("AdvertCanvas", root);
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->order = kAdvertsOrder;
    canvas->scaleMode = CanvasScale::Fit;

    // The standard banner, 320 x 50 points: two reference pixels a point on the portrait phone the layout is made
    // for (540 points across), so it leaves the corners of the top row (the pause control) free.
    GameObject* banner = Widget(engine, canvasObject, "BannerStrip", {0.5f, 0.0f}, {0.0f, 0.0f}, {640.0f, 100.0f});
    Panel(banner, {0.98f, 0.98f, 0.96f, 1.0f}, 4.0f);
    screens.bannerStrip = banner;
    screens.bannerRect = banner->GetComponent<UiRect>();
    screens.bannerButton = banner->AddComponent<Button>();
    TestTag(engine, banner, {0.0f, 0.0f}, {0.0f, 0.0f}, {150.0f, 36.0f}, 22.0f)->GetComponent<UiRect>()->pivot = {0.0f,
                                                                                                                  0.0f};
    GameObject* bannerIcon = Widget(engine, banner, "BannerIcon", {1.0f, 0.5f}, {-14.0f, 0.0f}, {70.0f, 70.0f});
    auto* bannerArt = bannerIcon->AddComponent<Image>();
    bannerArt->icon = "ad";
    bannerArt->color = {0.18f, 0.53f, 0.87f, 1.0f};
    GameObject* bannerText = Widget(engine, banner, "BannerText", {0.5f, 0.5f}, {-20.0f, 8.0f}, {500.0f, 80.0f});
    Label(bannerText, "<b>Lane Runner</b>: run further every day", 30.0f, {0.13f, 0.16f, 0.24f});

    // The full-screen screen: one for every kind, worded and coloured by what it shows.
    GameObject* full = Filling(engine, canvasObject, "FullScreenAdvert");
    full->AddComponent<UiPanel>()->panelName = "fullScreenAdvert";
    Image* backdrop = Panel(full, {0.12f, 0.22f, 0.4f, 1.0f});
    // Covers the whole canvas, so clicks beside the close button don't fall through to the game or
    // its menus.
    backdrop->blocksClicks = true;
    screens.fullScreen = full;
    screens.fullScreenBackdrop = backdrop;
    TestTag(engine, full, {0.0f, 0.0f}, {40.0f, 60.0f}, {300.0f, 84.0f}, 40.0f)->GetComponent<UiRect>()->pivot = {0.0f,
                                                                                                                  0.0f};
    GameObject* artObject = Widget(engine, full, "Art", {0.5f, 0.36f}, {0.0f, 0.0f}, {420.0f, 420.0f});
    auto* artImage = artObject->AddComponent<Image>();
    artImage->icon = "ad";
    artImage->color = {1.0f, 1.0f, 1.0f, 0.9f};
    screens.art = artImage;
    // Title, body and countdown start empty because one screen serves every kind of advert. They
    // are anchored at fractions of the screen's height, so their spacing stretches with it.
    screens.title = Label(Widget(engine, full, "Title", {0.5f, 0.58f}, {0.0f, 0.0f}, {960.0f, 140.0f}), "", 92.0f);
    screens.body = Label(Widget(engine, full, "Body", {0.5f, 0.66f}, {0.0f, 0.0f}, {900.0f, 160.0f}), "", 50.0f,
                         {0.88f, 0.9f, 0.96f});
    screens.countdown = Label(Widget(engine, full, "Countdown", {0.5f, 0.76f}, {0.0f, 0.0f}, {900.0f, 100.0f}), "",
                              58.0f, {1.0f, 0.84f, 0.25f});
    GameObject* close = Widget(engine, full, "CloseButton", {1.0f, 0.0f}, {-40.0f, 50.0f}, {520.0f, 110.0f});
    close->GetComponent<UiRect>()->pivot = {1.0f, 0.0f};
    // A radius of 55 is half the button's height of 110, which makes its ends fully round.
    Panel(close, {0.0f, 0.0f, 0.0f, 0.55f}, 55.0f);
    screens.closeButton = close->AddComponent<Button>();
    screens.closeLabel = Label(Filling(engine, close, "CloseLabel"), "Close \xC3\x97", 46.0f);
}

}  // namespace

// `source` is the name the reader is given for this text, in the place where the file loader
// passes its path.
bool ParseAdsSettings(std::string_view text, const std::string& source, AdsContent& content, std::string& error) {
    ContentReader reader = ContentReader::FromText(text, source);
    return Read(reader, content, error);
}

bool LoadAdsSettings(AdsContent& content, std::string& error) {
    ContentReader reader = ContentReader::FromFile(AssetFolder() / kAdsFile, kAdsFile);
    return Read(reader, content, error);
}

void BuildAds(Engine& engine, const AdsContent& content) {
    GameObject* root = engine.CreateObject("AdsManager");
    auto* manager = root->AddComponent<_ads_manager>();
    // The cast to the settings base limits the assignment to the settings, leaving the rest of the
    // component's state as it was created. The app-open manager below is treated the same way.
    static_cast<AdsManagerSettings&>(*manager) = content.manager;
    auto* appOpen = root->AddComponent<AppOpenAdManager>();
    static_cast<AppOpenSettings&>(*appOpen) = content.appOpen;

    GameObject* panels = engine.CreateObject("AdPanelsCanvas", root);
    auto* canvas = panels->AddComponent<Canvas>();
    canvas->order = kPanelsOrder;
    canvas->scaleMode = CanvasScale::Fit;
    manager->loadingAd = WaitPanel(engine, panels, "LoadingAd", "loadingAd", "Loading the advert\xE2\x80\xA6", "video");
    manager->noAdAvailable = WaitPanel(engine, panels, "NoAdAvailable", "noAdAvailable",
                                       "No advert is available right now. Please try again later.", "info");

    auto* screens = root->AddComponent<AdScreens>();
    BuildAdvertScreens(engine, root, *screens);
}

}  // namespace lr
