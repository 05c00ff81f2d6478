/*
 * Loads widget trees from JSON templates on disk and checks what the components made of them,
 * wrong values included. The fixture writes a template and a picture into a temporary directory
 * and points the shared Resources at it, so "UI/Hud" and the sprite path inside it resolve there
 * without their extensions. The resource root, template cache and screen size are shared state:
 * the fixture sets them up before each test, then empties the cache and restores the root. Widgets
 * are read either with FindByPath, relative to the instantiated root, or with WidgetProbe, by a
 * full path starting at "Canvas".
 */
#include "UiFixture.h"

#include "platform/TempDirectory.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Templates.h"

#include <string>

using engine::GameObject;
using engine::WidgetProbe;

namespace {

// Only the signature and the IHDR chunk: all the widget layer reads of a picture.
std::string PngHeader(uint32_t width, uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    // The chunk length is 13: two sizes of four bytes each and the five closing bytes. The
    // explicit count of 4 is needed because the literal starts with zero bytes, where a plain
    // conversion to std::string would stop.
    png += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (uint32_t value : {width, height}) {
        // PNG stores numbers with the highest byte first, so 64 becomes 00 00 00 40 in hex.
        for (int shift = 24; shift >= 0; shift -= 8) {
            png += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    // Bit depth 8, colour type 6 (RGBA), then zeros for compression, filter and interlace; the
    // count again keeps the zero bytes. No checksum or pixel data follows.
    return png + std::string("\x08\x06\0\0\0", 5);
}

// The tests address these objects by name, so renaming one breaks their paths, and many expected
// values are derived from the numbers here. Mask is the only object saved inactive and Locked the
// only button that is not interactable; the probe test depends on both.
constexpr const char* kHud = R"({
  "name": "Canvas",
  "components": [
    {"type": "Canvas"},
    {"type": "CanvasScaler", "referenceResolution": [1242, 2688], "match": 0}
  ],
  "children": [
    {"name": "Limit", "components": [
      {"type": "LayoutRect", "anchor": [0, 1], "pivot": [0, 1], "position": [20, -30], "size": [200, 60]},
      {"type": "Text", "text": "<color=#52A945>20</color><color=#39A0CD>+5</color>", "fontSize": 36,
       "align": "upper-left", "color": "#FFFFFF80"}]},
    {"name": "Upgrade", "components": [
      {"type": "LayoutRect", "size": [120, 120]},
      {"type": "Image", "sprite": "Prefabs/Running/UI/Upgrade", "material": "ImageGrey"},
      {"type": "Button"}],
     "children": [
       {"name": "Mask", "active": false, "components": [
         {"type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [1, 1]},
         {"type": "Image", "fill": {"method": "radial360", "origin": "top", "clockwise": false, "amount": 0.25}}]}]},
    {"name": "Locked", "components": [{"type": "LayoutRect"}, {"type": "Button", "interactable": false}]},
    {"name": "Bar", "components": [
      {"type": "LayoutRect", "size": [100, 10]},
      {"type": "ScrollBar", "handle": "Area/Handle", "size": 0.4}],
     "children": [
       {"name": "Area", "components": [{"type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
        "children": [{"name": "Handle", "components": [{"type": "LayoutRect"}, {"type": "Image"}]}]}]},
    {"name": "Strip", "components": [
      {"type": "LayoutRect", "anchor": [0, 0], "pivot": [0, 0], "size": [430, 120]},
      {"type": "GridLayout", "cellSize": [100, 120], "spacing": [10, 0], "constraint": "rows",
       "constraintCount": 1}],
     "children": [{"name": "A", "components": [{"type": "LayoutRect"}]},
                  {"name": "B", "components": [{"type": "LayoutRect"}]}]}
  ]
})";

class WidgetTemplateTest : public ::testing::Test {
protected:
    // The initializer keeps the current root before the body replaces it. The cache is emptied so
    // that a template of the same name, read under another root, is not reused.
    WidgetTemplateTest() : _previousRoot(engine::Resources::Shared().Root()) {
        engine::RegisterUIComponents();
        assets.Write("Prefabs/Running/UI/Upgrade.png", PngHeader(64, 32));
        assets.Write("UI/Hud.prefab.json", kHud);
        engine::Resources::SetShared(assets.Path());
        engine::Templates::ClearCache();
        engine::Application::SetScreenSize(1080, 1920);
    }
    // Members are destroyed after this body, so the directory and the world still exist while the
    // shared state is put back. Emptying the cache keeps these templates from turning up in tests
    // that run under the previous root.
    ~WidgetTemplateTest() override {
        engine::Templates::ClearCache();
        engine::Resources::SetShared(_previousRoot);
    }

    testing_support::TempDirectory assets;
    // Declared after the directory and therefore destroyed before it.
    engine::World world;

private:
    std::filesystem::path _previousRoot;
};

TEST_F(WidgetTemplateTest, WidgetTreeLoadsFromItsTemplate) {
    GameObject* hud = engine::Templates::Instantiate("UI/Hud");
    ASSERT_NE(hud, nullptr);

    const auto* limit = hud->FindByPath("Limit")->GetComponent<engine::Text>();
    // Each colour tag makes a run of its own: "20" and "+5".
    EXPECT_EQ(limit->Runs().size(), 2u);
    EXPECT_EQ(limit->FontSize(), 36);
    EXPECT_EQ(limit->Alignment(), engine::TextAlignment::UpperLeft);
    // The last two digits of #FFFFFF80 are the alpha: hex 80 is 128 of 255.
    EXPECT_NEAR(limit->Alpha(), 128 / 255.0f, 1e-6f);
    const float scale = ui_test::GameScale(1080);
    // Anchor and pivot are both top-left while screen y grows upwards, so the position (20, -30)
    // lands at about (17.4, 1893.9) pixels.
    ui_test::ExpectNear(limit->GetLayoutRect()->ScreenPosition(), {20 * scale, 1920 - 30 * scale},
                        "top-left counter");

    const auto* upgrade = hud->FindByPath("Upgrade")->GetComponent<engine::Image>();
    ASSERT_NE(upgrade->GetSprite(), nullptr);
    ui_test::ExpectNear(upgrade->GetSprite()->Size(), {64, 32}, "sprite size from the PNG header");
    EXPECT_EQ(upgrade->GetMaterial(), engine::MaterialLibrary::Named(engine::MaterialLibrary::kImageGrey))
        << "materials are shared";

    // FindByPath also reaches inactive objects such as this one. The JSON gives the image no type;
    // its "fill" entry is what makes it Filled.
    const auto* mask = hud->FindByPath("Upgrade/Mask")->GetComponent<engine::Image>();
    EXPECT_EQ(mask->Type(), engine::ImageType::Filled);
    EXPECT_EQ(mask->GetFillMethod(), engine::FillMethod::Radial360);
    EXPECT_EQ(mask->GetFillOrigin(), engine::FillOrigin::Top);
    EXPECT_FALSE(mask->FillClockwise());

    const auto* handle = hud->FindByPath("Bar/Area/Handle")->GetComponent<engine::LayoutRect>();
    // The handle has no size in the JSON. The bar gives it 0.4 of the area's 100 units, which is
    // 40, and the area's full height of 10.
    ui_test::ExpectNear(handle->Size(), {40, 10}, "the bar's size drives its handle");
    // The second cell starts after 100 + 10 units and its centre is 50 further on, at 160; -60 is
    // half the cell height below the strip's top. The grid works this out, as B has no position of
    // its own.
    ui_test::ExpectNear(hud->FindByPath("Strip/B")->GetComponent<engine::LayoutRect>()->AnchoredPosition(),
                        {160, -60}, "second cell of the strip");
}

TEST_F(WidgetTemplateTest, ProbeReadsAndPressesWidgetsByPath) {
    engine::Templates::Instantiate("UI/Hud");
    int presses = 0;
    WidgetProbe::Find("Canvas/Upgrade")->GetComponent<engine::Button>()->AddListener([&] { ++presses; });

    EXPECT_TRUE(WidgetProbe::Click("Canvas/Upgrade"));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(WidgetProbe::ReadText("Canvas/Limit"), "20+5");
    EXPECT_EQ(WidgetProbe::ReadFill("Canvas/Upgrade/Mask"), 0.25f);
    EXPECT_EQ(WidgetProbe::IsShown("Canvas/Upgrade/Mask"), false);
    EXPECT_EQ(WidgetProbe::IsShown("Canvas/Upgrade"), true);
    // This is the handle's share of the bar, not its length of 40 units.
    EXPECT_EQ(WidgetProbe::ReadBarSize("Canvas/Bar"), 0.4f);
    EXPECT_EQ(WidgetProbe::ReadSpritePath("Canvas/Upgrade"), "Prefabs/Running/UI/Upgrade");
    EXPECT_EQ(WidgetProbe::ReadSpritePath("Canvas/Bar/Area/Handle"), "");
    EXPECT_EQ(WidgetProbe::ReadMaterialName("Canvas/Upgrade"), "ImageGrey");

    // A refused click answers with the path and the reason and runs no listener, which is why the
    // count of presses is checked again after these calls.
    EXPECT_EQ(WidgetProbe::Click("Canvas/Locked").message, "Canvas/Locked is not interactable");
    EXPECT_EQ(WidgetProbe::Click("Canvas/Limit").message, "Canvas/Limit has no Button");
    EXPECT_EQ(WidgetProbe::Click("Canvas/Nobody").message, "no object at Canvas/Nobody");
    // Hidden only now, because the checks above need the button active. The object is still found
    // by its path, so the reason differs from that for a path with no object.
    WidgetProbe::Find("Canvas/Upgrade")->SetActive(false);
    EXPECT_EQ(WidgetProbe::Click("Canvas/Upgrade").message, "Canvas/Upgrade is hidden");
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(WidgetProbe::ReadText("Canvas/Upgrade"), std::nullopt) << "no text there";
}

TEST_F(WidgetTemplateTest, BadValuesAreLoggedAndDefaultsKept) {
    // One object carries all the faulty components, so a single load meets wrong element counts,
    // unknown names, wrong types and numbers out of range.
    assets.Write("UI/Bad.prefab.json", R"({"name": "Bad", "components": [
        {"type": "LayoutRect", "size": [1, 2, 3]},
        {"type": "Text", "color": "#12", "align": "centre"},
        {"type": "Image", "sprite": "Prefabs/Running/UI/Missing", "fill": {"method": "spiral", "amount": "full"}},
        {"type": "GridLayout", "constraintCount": 0, "padding": 4},
        {"type": "CanvasScaler", "referenceResolution": [0, 100], "match": 2}]})");
    // The capture has to start before the load, since the messages are logged while the template
    // is instantiated.
    engine::LogCapture log;
    GameObject* bad = engine::Templates::Instantiate("UI/Bad");
    // Bad values do not stop the load: the object is still created.
    ASSERT_NE(bad, nullptr);
    for (const char* line : {
             "LayoutRect \"Bad\": \"size\" must be an array of 2 numbers",
             "Text \"Bad\": \"color\" must be \"#RRGGBB\" or \"#RRGGBBAA\", not \"#12\"",
             "Text \"Bad\": \"align\" \"centre\" is not one of the known names",
             "sprite not found: Prefabs/Running/UI/Missing",
             "Image fill \"Bad\": \"method\" \"spiral\" is not one of the known names",
             "Image fill \"Bad\": \"amount\" must be a number",
             "GridLayout \"Bad\": \"constraintCount\" must be 1 or more; 1 is used",
             "GridLayout \"Bad\": \"padding\" must be an object with left, right, top and bottom",
             "CanvasScaler \"Bad\": reference resolution must be positive, not 0 x 100",
             "CanvasScaler \"Bad\": \"match\" must be between 0 and 1",
         }) {
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    const auto* image = bad->GetComponent<engine::Image>();
    EXPECT_EQ(image->GetSprite(), nullptr);
    // A rejected name or number leaves the default in place: here radial360 and a full amount of
    // 1, below it opaque white text.
    EXPECT_EQ(image->GetFillMethod(), engine::FillMethod::Radial360);
    EXPECT_EQ(image->FillAmount(), 1.0f);
    EXPECT_EQ(bad->GetComponent<engine::Text>()->GetColor(), engine::Vector4(1, 1, 1, 1));
    EXPECT_EQ(bad->GetComponent<engine::GridLayout>()->ConstraintCount(), 1);

    // The load above has already logged this missing path. Clearing the capture limits the count
    // below to the second attempt, which comes from a different image and still returns false, but
    // without a new message.
    log.Clear();
    auto* another = GameObject::Create("Flag")->AddComponent<engine::Image>();
    EXPECT_FALSE(another->LoadSprite("Prefabs/Running/UI/Missing"));
    EXPECT_EQ(log.CountStartingWith("sprite not found"), 0) << "a missing sprite is logged once";
}

}  // namespace
