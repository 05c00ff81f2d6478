/*
 * Builds small widget trees, draws one frame with the UI renderer and judges the result from the
 * finished pixels, with the renderer's frame counts as a second witness in two tests. A test lays
 * out its canvas and widgets first, calls DrawFrame, then counts pixels of one colour class inside
 * rectangles that Around derives from the same centre and size the widget got. Offsets run from
 * the centre of the screen with y upward. Tests that need a sprite write it to a temporary folder
 * and switch the shared asset root to it, and TearDown puts the old root back.
 */
#include "engine_interfaces/UI.h"
#include "engine_interfaces/Material.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Transform.h"
#include "platform/TempDirectory.h"
#include "render/ui/UiDrawFixture.h"

#include <SDL2/SDL_image.h>

#include <cmath>

namespace ui_draw_test {
namespace {

using engine::Rect;
using engine::Vector2;
using engine::Vector4;

// The bands are wide on purpose: a strong channel above 180 and weak ones below 70 accept a shade
// such as {230, 30, 30}, while half-blended edge pixels fall into no class. Counts are therefore
// mostly checked as lower bounds.
bool IsRed(const Rgb& p) {
    return p.r > 180 && p.g < 70 && p.b < 70;
}
bool IsGreen(const Rgb& p) {
    return p.g > 180 && p.r < 70 && p.b < 70;
}
bool IsBlue(const Rgb& p) {
    return p.b > 180 && p.r < 70 && p.g < 70;
}
// The IsLit test is needed because an unlit background pixel has equal channels too and would pass
// as grey. A difference of 3 leaves room for rounding.
bool IsGrey(const Rgb& p) {
    return IsLit(p) && std::abs(p.r - p.g) <= 3 && std::abs(p.g - p.b) <= 3;
}

/// The screen rectangle of a widget centred `centre` from the screen's centre.
Rect Around(const Frame& frame, Vector2 centre, Vector2 size) {
    // On an 800 by 600 frame, centre {0, 40} and size {240, 60} give x 280 to 520 and y 310 to
    // 370. The arguments are pixels, so under a CanvasScaler the caller has to convert first.
    const Vector2 middle = Vector2(frame.width, frame.height) * 0.5f + centre;
    return {middle - size * 0.5f, middle + size * 0.5f};
}

class UiRendererTest : public UiDrawFixture {
protected:
    engine::Text* AddText(engine::GameObject* parent, Vector2 centre, Vector2 size, const std::string& text,
                          float fontSize = 40) {
        auto* widget = MakeWidget("Text", parent, centre, size)->AddComponent<engine::Text>();
        widget->SetText(text);
        widget->SetFontSize(fontSize);
        return widget;
    }
    engine::Image* AddImage(engine::GameObject* parent, Vector2 centre, Vector2 size, Vector4 color) {
        auto* image = MakeWidget("Image", parent, centre, size)->AddComponent<engine::Image>();
        image->SetColor(color);
        return image;
    }
    /// A sprite of one colour under a fresh asset root.
    std::shared_ptr<const engine::Sprite> SolidSprite(const std::string& name, SDL_Color color) {
        // The order matters: the PNG must be on disk and the shared root must point at its folder
        // before Load looks the name up. The root stays switched for the rest of the test.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, color.r, color.g, color.b, color.a));
        IMG_SavePNG(surface, (assets.Path() / (name + ".png")).c_str());
        SDL_FreeSurface(surface);
        engine::Resources::SetShared(assets.Path());
        return engine::Sprite::Load(name);
    }
    // The root is shared by the whole process, so later tests would look for their assets in the
    // deleted temporary folder without this.
    void TearDown() override { engine::Resources::SetShared(previousRoot); }

    testing_support::TempDirectory assets;
    // Read while the fixture is being constructed, before a test body can call SolidSprite and
    // replace the root.
    std::filesystem::path previousRoot = engine::Resources::Shared().Root();
};

TEST_F(UiRendererTest, TextIsDrawnInItsColourInsideItsRectangle) {
    engine::GameObject* canvas = MakeCanvas();
    AddText(canvas, {0, 40}, {240, 60}, "资金 1250")->SetColor({1, 0, 0, 1});
    AddText(canvas, {0, -40}, {240, 60}, "<color=#00FF00>20</color><color=#0000FF>+5</color>");

    const Frame frame = DrawFrame();
    const Rect funds = Around(frame, {0, 40}, {240, 60});
    const Rect limit = Around(frame, {0, -40}, {240, 60});
    EXPECT_GT(frame.Count(funds, IsRed), 150);
    // The two rectangles do not overlap, with y from 10 to 70 and from -70 to -10, so a single lit
    // pixel outside both makes the left side larger than the sum.
    EXPECT_EQ(frame.Count(IsLit), frame.Count(funds, IsLit) + frame.Count(limit, IsLit))
        << "nothing is drawn outside the texts' rectangles";
    // The tagged runs keep their colours and their order: green "20", then blue "+5".
    const Rect left{limit.min, {limit.Center().x, limit.max.y}};
    // Cutting at the centre works if the line is centred and its two runs are about equally wide.
    // A swapped order or a lost colour tag shows up in the zero counts.
    const Rect right{{limit.Center().x, limit.min.y}, limit.max};
    EXPECT_GT(frame.Count(left, IsGreen), 60);
    EXPECT_EQ(frame.Count(left, IsBlue), 0);
    EXPECT_GT(frame.Count(right, IsBlue), 60);
    EXPECT_EQ(frame.Count(right, IsGreen), 0);
}

TEST_F(UiRendererTest, ChineseCharactersDrawTheirOwnGlyphsNotBoxes) {
    // Missing glyphs all draw the one box; real glyphs differ from it and from each other.
    engine::GameObject* canvas = MakeCanvas();
    // The last two are private-use code points, which stand for characters the font has no glyph
    // for.
    const char* const texts[] = {"资", "金", "\U0010FFFD", "\U000F0000"};
    const float xs[] = {-150, -50, 50, 150};
    for (int i = 0; i < 4; ++i) {
        AddText(canvas, {xs[i], 0}, {100, 100}, texts[i], 60);
    }
    const Frame frame = DrawFrame();
    // Reads a cell row by row into lit flags. The cells are equally large and 100 pixels apart, so
    // one index means the same spot in each mask and neighbours do not leak in.
    auto mask = [&](int i) {
        std::vector<bool> lit;
        const Rect cell = Around(frame, {xs[i], 0}, {100, 100});
        for (int y = static_cast<int>(cell.min.y); y < static_cast<int>(cell.max.y); ++y) {
            for (int x = static_cast<int>(cell.min.x); x < static_cast<int>(cell.max.x); ++x) {
                lit.push_back(IsLit(frame.At(x, y)));
            }
        }
        return lit;
    };
    // Walks the length of the first mask, so the second must be at least as long.
    auto differing = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            count += a[i] != b[i] ? 1 : 0;
        }
        return count;
    };
    const std::vector<bool> zi = mask(0), jin = mask(1), box = mask(2), otherBox = mask(3);
    EXPECT_EQ(differing(box, otherBox), 0) << "missing glyphs draw one box";
    // Rules out an empty cell, which would also differ from the box and pass the comparison below.
    EXPECT_GT(std::count(zi.begin(), zi.end(), true), 300);
    EXPECT_GT(differing(zi, box), 300);
    EXPECT_GT(differing(jin, box), 300);
    EXPECT_GT(differing(zi, jin), 300);
}

TEST_F(UiRendererTest, GreyMaterialGreysTheImage) {
    engine::GameObject* canvas = MakeCanvas();
    const auto red = SolidSprite("Red", {230, 30, 30, 255});
    ASSERT_NE(red, nullptr);
    engine::Image* plain = AddImage(canvas, {-100, 0}, {80, 80}, {1, 1, 1, 1});
    plain->SetSprite(red);
    engine::Image* greyed = AddImage(canvas, {0, 0}, {80, 80}, {1, 1, 1, 1});
    greyed->SetSprite(red);
    greyed->SetMaterial(engine::MaterialLibrary::Named(engine::MaterialLibrary::kImageGrey));
    // No sprite here, just a blue tint: the material has to grey the final colour, not the texture
    // alone.
    engine::Image* greyedPlain = AddImage(canvas, {100, 0}, {80, 80}, {0, 0, 1, 1});
    greyedPlain->SetMaterial(engine::MaterialLibrary::Named(engine::MaterialLibrary::kImageGrey));

    const Frame frame = DrawFrame();
    const int area = 80 * 80;
    // Nine tenths of 6400 pixels is 5760, which leaves 640 for soft edges. The ungreyed neighbour
    // proves that the material does not spill over to another image using the same sprite.
    EXPECT_GT(frame.Count(Around(frame, {-100, 0}, {80, 80}), IsRed), area * 9 / 10);
    EXPECT_GT(frame.Count(Around(frame, {0, 0}, {80, 80}), IsGrey), area * 9 / 10);
    EXPECT_GT(frame.Count(Around(frame, {100, 0}, {80, 80}), IsGrey), area * 9 / 10);
}

TEST_F(UiRendererTest, ButtonThatTakesNoPressesIsDimmed) {
    engine::GameObject* canvas = MakeCanvas();
    engine::Image* live = AddImage(canvas, {-60, 0}, {80, 80}, {1, 1, 1, 1});
    live->Owner().AddComponent<engine::Button>();
    engine::Image* dead = AddImage(canvas, {60, 0}, {80, 80}, {1, 1, 1, 1});
    dead->Owner().AddComponent<engine::Button>()->SetInteractable(false);

    const Frame frame = DrawFrame();
    const Rgb liveColour = frame.At(frame.width / 2 - 60, frame.height / 2);
    const Rgb deadColour = frame.At(frame.width / 2 + 60, frame.height / 2);
    // The images are white, so the red channel directly shows the tint. The upper bound on the
    // dead button demands a visible dimming, the lower one that it does not vanish.
    EXPECT_EQ(liveColour.r, 255);
    EXPECT_LT(deadColour.r, 160);
    EXPECT_GT(deadColour.r, 40);
}

TEST_F(UiRendererTest, RadialFillOfAQuarterCoversAQuarter) {
    engine::GameObject* canvas = MakeCanvas();
    engine::Image* mask = AddImage(canvas, {0, 0}, {200, 200}, {1, 1, 1, 1});
    mask->SetType(engine::ImageType::Filled);
    mask->SetFillMethod(engine::FillMethod::Radial360);
    mask->SetFillAmount(0.25f);

    const Frame frame = DrawFrame();
    const Rect whole = Around(frame, {0, 0}, {200, 200});
    const Rect topRight{whole.Center(), whole.max};
    const int lit = frame.Count(IsLit);
    // A quarter of 40000 pixels is 10000, with 800 allowed for the slanted or soft edge of the
    // wedge.
    EXPECT_NEAR(lit, 200 * 200 / 4, 200 * 200 / 50);
    EXPECT_GT(frame.Count(topRight, IsLit), lit * 98 / 100) << "clockwise from twelve";

    // The same image is changed and drawn again. It has not moved, so the rectangle measured on
    // the first frame still fits.
    mask->SetFillMethod(engine::FillMethod::Horizontal);
    mask->SetFillAmount(0.5f);
    const Frame bar = DrawFrame();
    EXPECT_NEAR(bar.Count(IsLit), 200 * 200 / 2, 400);
    // Starts 2 pixels right of the centre so that a blended column at the bar's end does not
    // count.
    EXPECT_EQ(bar.Count({{whole.Center().x + 2, whole.min.y}, whole.max}, IsLit), 0) << "a bar grows from the left";
}

TEST_F(UiRendererTest, LaterSiblingsCoverEarlierOnesAndHiddenWidgetsAreNotDrawn) {
    engine::GameObject* under = MakeCanvas(1);
    engine::GameObject* over = MakeCanvas(2);
    // A sprite under a plain rectangle: two textures, so batching must not swap them.
    AddImage(under, {0, 0}, {100, 100}, {1, 1, 1, 1})->SetSprite(SolidSprite("Red", {255, 0, 0, 255}));
    AddImage(under, {50, 0}, {100, 100}, {0, 1, 0, 1});
    engine::Image* hidden = AddImage(under, {-120, 120}, {40, 40}, {1, 1, 1, 1});
    // The child is active itself, so it must disappear through its inactive parent.
    AddImage(&hidden->Owner(), {0, 0}, {20, 20}, {1, 1, 1, 1});
    hidden->Owner().SetActive(false);
    AddImage(under, {120, 120}, {40, 40}, {1, 1, 1, 1})->SetEnabled(false);
    AddImage(over, {-50, 0}, {20, 20}, {0, 0, 1, 1});
    // The canvases were made with orders 1 and 2. Raising the first to 3 afterwards shows that
    // drawing follows the current order, not the order of creation.
    under->GetComponent<engine::Canvas>()->SetOrder(3);  // now drawn after the other canvas

    const Frame frame = DrawFrame();
    const int cx = frame.width / 2, cy = frame.height / 2;
    EXPECT_TRUE(IsGreen(frame.At(cx + 20, cy))) << "the later sibling is on top";
    // This pixel lies in the first column of the red square, which spans -50 to 50, and inside the
    // blue one, which spans -60 to -40.
    EXPECT_TRUE(IsRed(frame.At(cx - 50, cy))) << "the higher canvas order is drawn over the lower";
    EXPECT_EQ(frame.Count(Around(frame, {-120, 120}, {40, 40}), IsLit), 0);
    EXPECT_EQ(frame.Count(Around(frame, {120, 120}, {40, 40}), IsLit), 0);
    // The red sprite, the green rectangle and the blue square. The inactive image, its child and
    // the disabled image must not be counted.
    EXPECT_EQ(renderer->LastFrameStats().widgets, 3);
}

TEST_F(UiRendererTest, ScrollBarHandleShowsTheBarSize) {
    engine::GameObject* canvas = MakeCanvas();
    engine::GameObject* barObject = MakeWidget("Bar", canvas, {0, 0}, {300, 20});
    // Created with no size, so the green pixels below exist because the scroll bar lays its handle
    // out.
    engine::GameObject* handle = MakeWidget("Handle", barObject, {0, 0}, {0, 0});
    handle->AddComponent<engine::Image>()->SetColor({0, 1, 0, 1});
    auto* bar = barObject->AddComponent<engine::ScrollBar>();
    bar->SetSize(0.3f);

    const Frame frame = DrawFrame();
    const Rect track = Around(frame, {0, 0}, {300, 20});
    // 0.3 of 300 is 90 columns of 20 pixels, 1800 in all. The next check wants the first 90
    // columns full, so the tolerance of 60 leaves at most three stray columns on the right.
    EXPECT_NEAR(frame.Count(IsGreen), 90 * 20, 60);
    EXPECT_EQ(frame.Count({track.min, {track.min.x + 90, track.max.y}}, IsGreen), 90 * 20) << "from the left";
}

TEST_F(UiRendererTest, CanvasScalerScalesAndGridPlacesWidgets) {
    engine::GameObject* canvas = MakeCanvas();
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->SetReferenceResolution({Width() * 2.0f, Height() * 2.0f});  // half a pixel per unit
    engine::GameObject* grid = MakeWidget("Grid", canvas, {0, 0}, {400, 400});
    auto* layout = grid->AddComponent<engine::GridLayout>();
    layout->SetCellSize({100, 100});
    // Two cells and a gap take 300 of the 400 units, and a third cell would need 500, so the third
    // image wraps. With no vertical spacing the second row starts right below the first.
    layout->SetSpacing({100, 0});
    for (const Vector4& color : {Vector4(1, 0, 0, 1), Vector4(0, 1, 0, 1), Vector4(0, 0, 1, 1)}) {
        AddImage(grid, {0, 0}, {0, 0}, color);
    }

    const Frame frame = DrawFrame();
    // Grid top-left at (-100, 100) px from the centre; cells 50 px wide, 50 px apart.
    EXPECT_EQ(frame.Count(Around(frame, {-75, 75}, {46, 46}), IsRed), 46 * 46);
    // The cell centres are 25 pixels in from the cell's corner, hence {-75, 75}, {25, 75} and
    // {-75, 25}. Sampling 46 of 50 pixels keeps 2 clear of each edge, and the total below checks
    // the full size.
    EXPECT_EQ(frame.Count(Around(frame, {25, 75}, {46, 46}), IsGreen), 46 * 46);
    EXPECT_EQ(frame.Count(Around(frame, {-75, 25}, {46, 46}), IsBlue), 46 * 46) << "second row";
    EXPECT_EQ(frame.Count(IsLit), 3 * 50 * 50);
}

TEST_F(UiRendererTest, FlippedWidgetIsDrawnFlipped) {
    engine::GameObject* canvas = MakeCanvas();
    engine::Image* arrow = AddImage(canvas, {0, 0}, {100, 100}, {1, 1, 1, 1});
    arrow->SetType(engine::ImageType::Filled);
    arrow->SetFillMethod(engine::FillMethod::Vertical);
    arrow->SetFillOrigin(engine::FillOrigin::Bottom);
    arrow->SetFillAmount(0.5f);  // the lower half
    arrow->GetTransform().SetLocalScale({1, -1, 1});

    const Frame frame = DrawFrame();
    // The mirrored half covers y 0 to 50. The sampled block runs from 2 to 48 and from -48 to 48
    // across, so each of its 4416 pixels must be lit.
    EXPECT_EQ(frame.Count(Around(frame, {0, 25}, {96, 46}), IsLit), 96 * 46) << "the lower half is now on top";
    EXPECT_EQ(frame.Count(Around(frame, {0, -25}, {96, 46}), IsLit), 0);
}

TEST_F(UiRendererTest, WidgetsOfOneTextureShareDrawCalls) {
    engine::GameObject* canvas = MakeCanvas();
    const auto red = SolidSprite("Red", {230, 30, 30, 255});
    for (int i = 0; i < 100; ++i) {
        // The squares sit 20 pixels apart from {-100, -100} to {80, 80} and are 10 wide, so none
        // overlap.
        AddImage(canvas, {i % 10 * 20 - 100.0f, i / 10 * 20 - 100.0f}, {10, 10}, {1, 1, 1, 1})->SetSprite(red);
    }
    // Plain rectangles and texts read the glyph atlas: together they are one more draw.
    for (int i = 0; i < 50; ++i) {
        AddImage(canvas, {i * 4 - 100.0f, 150}, {3, 3}, {0, 1, 0, 1});
        AddText(canvas, {i * 4 - 100.0f, 170}, {30, 20}, std::to_string(i) + "兵", 12);
    }

    DrawFrame();
    // 100 sprites, 50 rectangles and 50 texts; a text is one widget however many glyphs it has.
    EXPECT_EQ(renderer->LastFrameStats().widgets, 200);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 2);
}

}  // namespace
}  // namespace ui_draw_test
