// The scene drawn for real (Mesa's software GL under Xvfb): lit meshes, planar shadows,
// instancing by count of draw calls, transparency, particles, lines and textures.

#include "engine_interfaces/Animator.h"
#include "engine_interfaces/Lines.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Templates.h"
#include "platform/TempDirectory.h"
#include "render/scene/SceneDrawFixture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>

namespace scene_draw_test {
namespace {

using engine::PrimitiveShape;
using engine::Renderer;
using engine::Vector3;
using engine::Vector4;

const Vector4 kRed(1, 0, 0, 1);
const Vector4 kWhite(1, 1, 1, 1);

/// Options with a plain light, so expected pixels can be worked out: albedo × (ambient + light
/// × cos of the angle to it).
Renderer::Options PlainLight(const Vector3& direction) {
    Renderer::Options options;
    options.lightDirection = direction;
    // A white face square on to the light gets 0.3 + 0.5 = 0.8, or 204 of 255; one the light does
    // not reach keeps 0.3, about 77.
    options.lightColor = {0.5f, 0.5f, 0.5f};
    options.ambientColor = {0.3f, 0.3f, 0.3f};
    options.clearColor = {0, 0, 0, 1};
    return options;
}

// A failure is recorded with its reason and null is returned; the test itself is not stopped here.
std::unique_ptr<Renderer> MakeRenderer(const Renderer::Options& options) {
    std::string error;
    std::unique_ptr<Renderer> made = Renderer::Create(error, options);
    EXPECT_TRUE(made) << error;
    return made;
}

using SceneRenderTest = SceneDrawFixture;

TEST_F(SceneRenderTest, ARedBoxInFrontOfTheCameraFillsTheCentre) {
    AddMesh(PrimitiveShape::Box, {0, 0, 0}, {2, 2, 2}, kRed);
    const Frame frame = DrawFrame();
    const Rgb centre = frame.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 120);
    EXPECT_LT(centre.g + centre.b, 20);
    // The box covers the middle of the view only, so the corner still shows the clear colour.
    const Rgb corner = frame.At(2, 2);
    const Vector4 clear = Renderer::Options{}.clearColor;
    EXPECT_NEAR(corner.r, clear.r * 255, 2);
    EXPECT_NEAR(corner.b, clear.b * 255, 2);
    // An instanced batch is one call, and its shadows are another.
    EXPECT_EQ(renderer->Stats().drawCalls, 2);  // the box and its shadow
    EXPECT_EQ(renderer->Stats().meshInstances, 1);
}

TEST_F(SceneRenderTest, SurfacesFacingTheLightGetItOnTopOfTheAmbient) {
    const std::unique_ptr<Renderer> overhead = MakeRenderer(PlainLight({0, -1, 0}));
    PlaceCamera({0, 6, -6}, {45, 0, 0});
    AddMesh(PrimitiveShape::Box, {0, 0, 0}, {2, 2, 2}, kWhite);
    const Frame frame = DrawFrame(overhead.get());
    // A point on the top face, which looks straight up at the light: the cosine is 1.
    const Rgb top = frame.AtWorld(*camera, {0, 1, 0.3f});
    // The side towards the camera lies at z = -1. Its normal is at right angles to the light, so
    // the cosine is 0.
    const Rgb side = frame.AtWorld(*camera, {0, -0.3f, -1});
    EXPECT_NEAR(top.g, 0.8f * 255, 3);   // faces the light
    EXPECT_NEAR(side.g, 0.3f * 255, 3);  // square to it: ambient only
}

TEST_F(SceneRenderTest, GroundShadowsFallAwayFromTheLightAndDarkenOnce) {
    // This light falls one unit for each unit it moves along +x, so a point at height h casts its
    // shadow h further along x.
    const std::unique_ptr<Renderer> slanted = MakeRenderer(PlainLight(glm::normalize(Vector3(1, -1, 0))));
    PlaceCamera({0, 20, 0}, {90, 0, 0});
    AddMesh(PrimitiveShape::Plane, {0, 0, 0}, {40, 0, 40}, kWhite);
    // A floating box throws its shadow its height along +x; two boxes side by side throw
    // overlapping shadows.
    AddMesh(PrimitiveShape::Box, {-4, 3, 0}, {1, 1, 1}, kWhite);
    // These two are 0.4 apart at height 2, so their shadows are centred at x = 5 and x = 5.4.
    AddMesh(PrimitiveShape::Box, {3, 2, 4}, {1, 1, 1}, kWhite);
    AddMesh(PrimitiveShape::Box, {3.4f, 2, 4}, {1, 1, 1}, kWhite);
    const Frame frame = DrawFrame(slanted.get());
    const Rgb lit = frame.AtWorld(*camera, {-8, 0, 0});
    // The box's centre is 3 up, so its shadow is centred at x = -4 + 3 = -1.
    const Rgb shadow = frame.AtWorld(*camera, {-4 + 3, 0, 0});
    // x = 5.2 lies between the two shadow centres and inside both shadows.
    const Rgb overlap = frame.AtWorld(*camera, {3.2f + 2, 0, 4});
    const float strength = Renderer::Options{}.shadowStrength;
    // The ground faces up and the light arrives at 45 degrees, so the cosine is √0.5: 0.3 + 0.5 ×
    // 0.707 = 0.654, about 167 of 255.
    const float litValue = 255 * (0.3f + 0.5f * std::sqrt(0.5f));
    EXPECT_NEAR(lit.g, litValue, 3);
    EXPECT_NEAR(shadow.g, litValue * (1 - strength), 3);
    // Darkening once for each box would leave (1 - strength) squared here, a visibly deeper patch
    // than under the single box.
    EXPECT_NEAR(overlap.g, shadow.g, 2);
    EXPECT_EQ(slanted->Stats().shadowCasters, 3);
}

TEST_F(SceneRenderTest, DrawCallsDoNotGrowWithTheNumberOfUnitsOfOneKind) {
    PlaceCamera({0, 40, -40}, {45, 0, 0});
    // Adds to the units already placed, starting again from the first grid cell: 10, then 390
    // more, makes 400 units of three parts and 1200 instances.
    auto army = [this](int units) {
        for (int i = 0; i < units; ++i) {
            const Vector3 at((static_cast<float>(i % 20) - 9.5f) * 1.2f, 0,
                             static_cast<float>(i / 20) * 1.2f - 10);
            AddMesh(PrimitiveShape::Box, at + Vector3(0, 0.4f, 0), {0.8f, 0.5f, 1}, {0.3f, 0.4f, 0.2f, 1});
            AddMesh(PrimitiveShape::Cylinder, at + Vector3(0, 0.9f, 0), {0.4f, 0.3f, 0.4f},
                    {0.3f, 0.4f, 0.2f, 1});
            AddMesh(PrimitiveShape::Ring, at + Vector3(0, 0.05f, 0), {1.4f, 0, 1.4f}, {0.2f, 1, 0.4f, 0.8f});
        }
        DrawFrame();
        return renderer->Stats();
    };
    const engine::RenderStats few = army(10);
    const engine::RenderStats many = army(390);
    EXPECT_EQ(many.meshInstances, 1200);
    EXPECT_EQ(many.drawCalls, few.drawCalls);
    // Hulls, turrets and circles, and the shadows of the first two.
    EXPECT_EQ(many.drawCalls, 5);
}

TEST_F(SceneRenderTest, AFiveHundredUnitBattleOfShippedTemplatesTakesAtMostAHundredDraws) {
    // Templates are looked up under this root and name their components, so the root and the
    // component types are set up before the first one is loaded.
    engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
    engine::RegisterAnimationComponents();
    engine::RegisterMeshComponents();
    engine::RegisterParticleComponents();
    // The battle camera's pose over a shipped map; units of several kinds, parts as the troop
    // table names them, some trailing smoke.
    PlaceCamera({0, 80, -56}, {60, 0, 0});
    engine::Templates::InstantiateScene(
        engine::Templates::Load("Scenes/Map_Plains", engine::ResourceKind::Scene));
    // Each inner list is one kind of unit, put together from its parts. Units take the kinds in
    // turn, so the first 20 already include each kind four times.
    const std::vector<std::vector<std::string>> looks = {
        {"Inf_Rifle"},
        {"Veh_IFV_Turret", "Veh_IFV_Hull"},
        {"Tank_Main_Turret", "Tank_Main_Hull"},
        {"Tank_Heavy_Turret_E", "Tank_Heavy_Hull_E", "Tank_Heavy_Tracks_E"},
        {"Veh_ATGM_E"}};
    // Kept outside the lambda, so army takes the total wanted and not the number to add: army(500)
    // after army(20) places 480 more.
    int placed = 0;
    auto army = [&](int units) {
        for (; placed < units; ++placed) {
            engine::GameObject* unit = engine::GameObject::Create("Unit");
            // 25 to a row, 2 apart, from x = -24 to 24; rows are 4 apart, and 500 units fill 20 of
            // them, from z = -25 to 51.
            unit->GetTransform().SetPosition(
                {static_cast<float>(placed % 25) * 2 - 24, 0, static_cast<float>(placed / 25) * 4 - 25});
            for (const std::string& part : looks[static_cast<size_t>(placed) % looks.size()]) {
                engine::Templates::Instantiate("Prefabs/Running/Troops/" + part, unit);
            }
            // Units 0 and 10 trail smoke in the small army, so its draw calls already include the
            // effect.
            if (placed % 10 == 0) {
                engine::Templates::Instantiate("Prefabs/Running/Effects/Fx_Wreck_Smoke", unit);
            }
        }
        // Lets a tenth of a second pass before drawing, so that emitters have time to run.
        world.StepFrame(0.1);
        DrawFrame();
        return renderer->Stats();
    };
    const engine::RenderStats few = army(20);
    const engine::RenderStats many = army(500);
    // There are 25 times as many units, but the map's own meshes count in both totals, so the
    // instances grow by less than that.
    EXPECT_GT(many.meshInstances, 10 * few.meshInstances);
    EXPECT_EQ(many.drawCalls, few.drawCalls);
    EXPECT_LE(many.drawCalls, 100);
}

TEST_F(SceneRenderTest, TransparentMeshesBlendOverWhatIsBehindAndFadeOut) {
    // The front of this box is at z = 1.5, behind the glass at z = 0 as the camera sees it.
    AddMesh(PrimitiveShape::Box, {0, 0, 2}, {4, 4, 1}, kRed);
    engine::MeshRenderer* glass = AddMesh(PrimitiveShape::Box, {0, 0, 0}, {2, 2, 0.2f}, {0, 0, 1, 0.5f});
    const Rgb blended = DrawFrame().At(kWidth / 2, kHeight / 2);
    EXPECT_GT(blended.r, 40);
    EXPECT_GT(blended.b, 40);
    // At alpha 0 the glass must leave no trace: the red behind it returns to full strength and no
    // blue is left.
    glass->SetColor({0, 0, 1, 0});  // faded out
    const Rgb faded = DrawFrame().At(kWidth / 2, kHeight / 2);
    EXPECT_GT(faded.r, 120);
    EXPECT_LT(faded.b, 5);
}

TEST_F(SceneRenderTest, MirroredAndFlatMeshesShowTheirFrontFromEitherSide) {
    engine::MeshRenderer* mirrored = AddMesh(PrimitiveShape::Box, {-2, 0, 0}, {1.5f, 1.5f, 1.5f}, kRed);
    // A negative scale on one axis reverses the winding on screen, so culling by an unchanged rule
    // would remove the front faces and show the inside of the box.
    mirrored->GetTransform().SetLocalScale({-1, 1, 1});
    engine::MeshRenderer* flipped = AddMesh(PrimitiveShape::Disc, {2, 0, 0}, {1.5f, 0, 1.5f}, kRed);
    flipped->GetTransform().SetEulerAngles({90, 0, 0});  // its top turned away from the camera
    const Frame frame = DrawFrame();
    // The near face of a box 1.5 deep centred at z = 0 lies at z = -0.75.
    EXPECT_GT(frame.AtWorld(*camera, {-2, 0, -0.75f}).r, 100);
    EXPECT_GT(frame.AtWorld(*camera, {2, 0, 0}).r, 100);
}

TEST_F(SceneRenderTest, ParticlesAreCameraFacingBillboardsAddedOrBlended) {
    auto burst = [](const Vector3& at, const char* blend, const char* color) {
        engine::GameObject* object = engine::GameObject::Create("Fx");
        object->GetTransform().SetPosition(at);
        auto* system = object->AddComponent<engine::ParticleSystem>();
        // Three particles at once, without speed, so they lie on top of each other at the object's
        // position and the expected pixel is known.
        system->Load({{"rate", 0},
                      {"bursts", {{0, 3}}},
                      {"speed", 0},
                      {"size", 2},
                      {"blend", blend},
                      {"color", color}});
        system->Play();
        system->Simulate(0.01f);
    };
    burst({-2, 0, 0}, "additive", "#FF0000FF");
    burst({2, 0, 0}, "alpha", "#0000FFFF");
    const Frame frame = DrawFrame();
    const Vector4 clear = Renderer::Options{}.clearColor;
    const Rgb added = frame.AtWorld(*camera, {-2, 0, 0});
    const Rgb covered = frame.AtWorld(*camera, {2, 0, 0});
    // Each layer adds full red, so the channel saturates at 255 whatever the sky holds.
    EXPECT_EQ(added.r, 255);                 // sky red plus three reds
    EXPECT_NEAR(added.g, clear.g * 255, 2);  // the sky shows through
    // Blue at full alpha replaces the sky instead of adding to it, so red has to drop close to
    // nothing.
    EXPECT_GT(covered.b, 240);
    EXPECT_LT(covered.r, 10);
    EXPECT_EQ(renderer->Stats().particles, 6);
    // One call for each blend mode, and particles add no shadow call.
    EXPECT_EQ(renderer->Stats().drawCalls, 2);
}

TEST_F(SceneRenderTest, LinesAreTheirWidthInPixelsAtAnyDistance) {
    PlaceCamera({0, 10, 0}, {90, 0, 0});
    engine::LineRenderer* near = engine::Lines::Create("Near", {{-20, 0, 1}, {20, 0, 1}}, 8);
    near->SetColor({0, 1, 0, 1});
    near->Draw3D();
    // The camera is at y = 10 looking straight down, so the first line is 10 away and this one 40.
    // With widths in world units it would look a quarter as thick.
    engine::LineRenderer* far =
        engine::Lines::Create("Far", {{-20, -30, -1}, {20, -30, -1}}, 8, engine::LineJoins::Weld);
    far->SetColor({0, 1, 0, 1});
    far->Draw3DAuto();
    const Frame frame = DrawFrame();
    for (const float depthZ : {1.0f, -1.0f}) {
        // The sign of z tells which line is meant, and with it the height it lies at.
        const Vector3 centre = camera->WorldToScreenPoint({0, depthZ > 0 ? 0.0f : -30.0f, depthZ});
        const int x = kWidth / 2, y = static_cast<int>(std::lround(centre.y));
        EXPECT_GT(frame.At(x, y + 2).g, 200) << "line at z " << depthZ;
        EXPECT_GT(frame.At(x, y - 2).g, 200) << "line at z " << depthZ;
        EXPECT_LT(frame.At(x, y + 7).g, 160) << "line at z " << depthZ;
        EXPECT_LT(frame.At(x, y - 7).g, 160) << "line at z " << depthZ;
    }
    EXPECT_EQ(renderer->Stats().lineSegments, 2);
    // Both lines share colour, width and lack of texture, and go out together in one call,
    // although one is welded and they were asked for through different methods.
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
}

class TexturedSceneTest : public SceneDrawFixture {
protected:
    void SetUp() override {
        SceneDrawFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so it has
        // to be checked here before going on without a window.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Left half red, right half green.
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
        auto* pixels = static_cast<uint8_t*>(image->pixels);
        // Two RGBA pixels in memory order, opaque red then opaque green. With a single row, the
        // surface's pitch does not matter.
        const uint8_t halves[8] = {255, 0, 0, 255, 0, 255, 0, 255};
        std::copy(halves, halves + 8, pixels);
        std::filesystem::create_directories(assets.Path() / "Sprites");
        ASSERT_EQ(IMG_SavePNG(image, (assets.Path() / "Sprites" / "halves.png").c_str()), 0)
            << IMG_GetError();
        SDL_FreeSurface(image);
        engine::Resources::SetShared(assets.Path());
    }
    // The shared root outlives the test, while the temporary directory goes with the fixture, so
    // later tests need the real assets put back.
    void TearDown() override { engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS); }

    testing_support::TempDirectory assets;
};

TEST_F(TexturedSceneTest, ATexturedPlaneShowsItsImageAndAMissingSpriteIsReportedOnce) {
    PlaceCamera({0, 10, 0}, {90, 0, 0});
    // The plane is 4 wide, so each texel covers 2 units: red from x = -2 to 0 and green from 0 to
    // 2, with centres at -1 and 1.
    AddMesh(PrimitiveShape::Plane, {0, 0, 0}, {4, 0, 4}, kWhite)->SetTexture("Sprites/halves");
    AddMesh(PrimitiveShape::Plane, {0, 0, 4}, {2, 0, 2}, kWhite)->SetTexture("Sprites/missing");
    // Captured before the first draw, since drawing is what looks the sprite up.
    engine::LogCapture log;
    Frame frame = DrawFrame();
    // At the texel centres: a quarter and three quarters across.
    const Rgb left = frame.AtWorld(*camera, {-1, 0, 0});
    const Rgb right = frame.AtWorld(*camera, {1, 0, 0});
    EXPECT_GT(left.r, 100);
    EXPECT_LT(left.g, 10);
    EXPECT_GT(right.g, 100);
    EXPECT_LT(right.r, 10);
    const Rgb plain = frame.AtWorld(*camera, {0, 0, 4});
    EXPECT_GT(plain.r, 100);
    // Equal red and green mean the plane is still drawn, in its own white, without the missing
    // image.
    EXPECT_EQ(plain.r, plain.g);
    // A second draw asks for the same sprite again; the count of one below shows that the report
    // is not repeated each frame.
    frame = DrawFrame();
    EXPECT_EQ(log.CountStartingWith("Renderer: no sprite \"Sprites/missing\""), 1);
}

TEST_F(SceneRenderTest, OptionsThatCannotBeDrawnWithAreRefused) {
    Renderer::Options noLight;
    // A zero vector has no direction and cannot be normalised.
    noLight.lightDirection = {0, 0, 0};
    Renderer::Options tooDark;
    // Shadowed ground keeps 1 - strength of its light, which would be -0.5 here.
    tooDark.shadowStrength = 1.5f;
    std::string error;
    EXPECT_FALSE(Renderer::Create(error, noLight));
    EXPECT_EQ(error, "scene renderer: the light direction must be a finite vector other than zero");
    EXPECT_FALSE(Renderer::Create(error, tooDark));
    EXPECT_EQ(error, "scene renderer: the shadow strength must lie in 0..1");
}

TEST_F(SceneRenderTest, CreatingWithoutACurrentContextSaysSo) {
    // Remembered because the window and its context serve the whole suite; without the context,
    // later tests could not draw.
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    SDL_GL_MakeCurrent(window->Native(), nullptr);
    std::string error;
    const std::unique_ptr<Renderer> none = Renderer::Create(error);
    // Put back before the expectations, so the context is current again whatever their outcome.
    SDL_GL_MakeCurrent(window->Native(), context);
    EXPECT_FALSE(none);
    EXPECT_EQ(error, "scene renderer: no current OpenGL context");
}

}  // namespace
}  // namespace scene_draw_test
