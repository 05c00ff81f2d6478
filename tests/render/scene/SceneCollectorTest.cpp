// The scene walk: what is gathered and what is not, batches that stay put as armies grow,
// who casts shadows, the fitted near plane, particles, lines and textures.

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Lines.h"
#include "engine_interfaces/MeshRenderer.h"
#include "engine_interfaces/Particles.h"
#include "platform/core/World.h"
#include "platform/render/SceneCollector.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <map>
#include <string>

namespace {

using engine::GameObject;
using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::Vector3;
using engine::Vector4;

// Sprite paths numbered in the order they are first asked for.
class NumberedTextures final : public engine::TextureSource {
public:
    int TextureFor(const std::string& spritePath) override {
        // The size is read before the insertion, so the first path gets 1 and the second 2.
        // emplace leaves an existing entry alone and returns it, so asking again gives the first
        // number.
        return _ids.emplace(spritePath, static_cast<int>(_ids.size()) + 1).first->second;
    }

private:
    std::map<std::string, int> _ids;
};

// Each test has its own world, camera, library and collector. Tests place objects, call Collect,
// then read the result; a later Collect in the same test gathers again from the world as it is
// then.
class SceneCollectorTest : public testing::Test {
protected:
    void SetUp() override {
        // 20 up and 20 back, looking down 45 degrees at the origin.
        GameObject* eye = GameObject::Create("Camera");
        eye->GetTransform().SetPosition({0, 20, -20});
        eye->GetTransform().SetEulerAngles({45, 0, 0});
        camera = eye->AddComponent<engine::Camera>();
    }

    // The position is local: an offset from the parent if one is given, otherwise the place in the
    // world.
    MeshRenderer* Mesh(const std::string& name, PrimitiveShape shape, Vector3 position,
                       Vector3 size = {1, 1, 1}, GameObject* parent = nullptr) {
        GameObject* object = GameObject::Create(name, parent);
        object->GetTransform().SetLocalPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetShape(shape);
        renderer->SetSize(size);
        return renderer;
    }

    // A portrait view, 1080 wide and 1920 high.
    void Collect() { collector.Collect(world, *camera, {1080, 1920}); }
    const engine::MeshBatcher& Meshes() const { return collector.Meshes(); }

    engine::World world;
    engine::Camera* camera = nullptr;
    engine::MeshLibrary library;
    NumberedTextures textures;
    // Declared after library and textures because members are initialised in order of declaration,
    // and the collector is built from both.
    engine::SceneCollector collector{library, textures};
};

TEST_F(SceneCollectorTest, GathersOnlyWhatIsShownInView) {
    Mesh("Seen", PrimitiveShape::Box, {0, 0, 0});
    // The camera stands at z = -20 looking towards +z and down, which puts this box 40 units back
    // and out of view.
    Mesh("Behind", PrimitiveShape::Box, {0, 20, -60});
    Mesh("Hidden", PrimitiveShape::Box, {1, 0, 0})->Owner().SetActive(false);
    // The child stays active itself here; the parent's state alone has to hide it.
    GameObject* hiddenParent = GameObject::Create("HiddenParent");
    Mesh("UnderHidden", PrimitiveShape::Box, {2, 0, 0}, {1, 1, 1}, hiddenParent);
    hiddenParent->SetActive(false);
    Mesh("Disabled", PrimitiveShape::Box, {3, 0, 0})->SetEnabled(false);
    Mesh("FadedOut", PrimitiveShape::Box, {4, 0, 0})->SetColor({1, 1, 1, 0});
    Collect();
    ASSERT_EQ(Meshes().InstanceCount(), 1);
    // Column 3 of the model matrix is the translation. The boxes that must be left out stand
    // elsewhere, so the origin shows that the survivor is the right one.
    EXPECT_EQ(Meshes().Instances().front().model[3], glm::vec4(0, 0, 0, 1));
}

TEST_F(SceneCollectorTest, BrokenPlacementsAreSkipped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 8; ++i) {
        // Half alpha makes these transparent, the kind whose blending depends on draw order. NaN
        // compares false with every number, so a depth that is NaN has no place in such an order.
        Mesh("Glass", PrimitiveShape::Box, {static_cast<float>(i), 0, 0})->SetColor({1, 1, 1, 0.5f});
    }
    Mesh("Lost", PrimitiveShape::Box, {nan, 0, 0})->SetColor({1, 1, 1, 0.5f});
    Mesh("Gone", PrimitiveShape::Box, {0, infinity, 0})->SetColor({1, 1, 1, 0.5f});
    // The position is sound here; the infinity comes in through the size.
    Mesh("Huge", PrimitiveShape::Box, {0, 0, 0}, {infinity, 1, 1})->SetColor({1, 1, 1, 0.5f});
    GameObject* lostEmitter = GameObject::Create("Sparks");
    lostEmitter->GetTransform().SetPosition({nan, 0, 0});
    auto* sparks = lostEmitter->AddComponent<engine::ParticleSystem>();
    // No steady rate, one burst of 4 at time 0 and no speed: a short step gives exactly four
    // particles that stay at the emitter.
    sparks->Load({{"rate", 0}, {"bursts", {{0, 4}}}, {"speed", 0}});
    sparks->Play();
    sparks->Simulate(0.01f);
    // Shows that the particles exist, so the count of 0 below comes from the emitter's position
    // and not from an idle system.
    ASSERT_EQ(sparks->ParticleCount(), 4);
    Collect();
    EXPECT_EQ(Meshes().InstanceCount(), 8);
    EXPECT_EQ(collector.Particles().Instances().size(), 0u);
}

TEST_F(SceneCollectorTest, BatchesStayPutAsAnArmyGrows) {
    // Adds units to those already there: 5, then 195 more, makes 200 units of three parts, hence
    // 600 instances.
    auto army = [this](int units) {
        for (int i = 0; i < units; ++i) {
            GameObject* unit = GameObject::Create("Tank");
            // Ten to a row, 0.8 apart and centred on x = 0, so x runs from -3.6 to 3.6; rows are
            // 0.5 apart, and the twentieth lies at z = 9.5.
            unit->GetTransform().SetPosition(
                {(static_cast<float>(i % 10) - 4.5f) * 0.8f, 0, static_cast<float>(i / 10) * 0.5f});
            // Headings differ from unit to unit, so batches must not depend on rotation.
            unit->GetTransform().SetEulerAngles({0, static_cast<float>(i * 17), 0});
            Mesh("Hull", PrimitiveShape::Box, {0, 0.5f, 0}, {0.6f, 0.3f, 0.9f}, unit);
            Mesh("Gun", PrimitiveShape::Cylinder, {0, 0.8f, 0.4f}, {0.1f, 0.8f, 0.1f}, unit);
            Mesh("Circle", PrimitiveShape::Ring, {0, 0.05f, 0}, {1.5f, 0, 1.5f}, unit)
                ->SetColor({0.2f, 1, 0.4f, 0.8f});
        }
        Collect();
    };
    army(5);
    const size_t opaque = Meshes().OpaqueBatches().size();
    const size_t transparent = Meshes().TransparentBatches().size();
    army(195);
    EXPECT_EQ(Meshes().InstanceCount(), 600);
    EXPECT_EQ(Meshes().OpaqueBatches().size(), opaque);
    EXPECT_EQ(Meshes().TransparentBatches().size(), transparent);
    // One batch each for hulls, guns and circles; the circles are the transparent one because of
    // their 0.8 alpha.
    EXPECT_EQ(opaque + transparent, 3u);
}

TEST_F(SceneCollectorTest, OnlySolidsRisingAboveTheGroundCastShadows) {
    // Centred at -0.5 and 1 thick, so its top lies exactly at y = 0 and nothing of it rises above
    // the ground.
    Mesh("Ground", PrimitiveShape::Box, {0, -0.5f, 0}, {60, 1, 60});
    Mesh("Road", PrimitiveShape::Plane, {0, 0.02f, 0}, {5, 0, 40});
    Mesh("Crater", PrimitiveShape::Disc, {3, 0, 0}, {2, 0, 2});
    Mesh("Wall", PrimitiveShape::Box, {-5, 1, 0}, {1, 2, 8});
    Mesh("Shell", PrimitiveShape::Sphere, {2, 6, 0}, {0.3f, 0.3f, 0.3f});
    // A solid well above the ground, kept from casting by its alpha alone.
    Mesh("Smoke", PrimitiveShape::Sphere, {4, 3, 0})->SetColor({1, 1, 1, 0.5f});
    Collect();
    int casters = 0;
    for (const engine::MeshBatch& batch : Meshes().OpaqueBatches()) {
        // shadowCount is the part of a batch that casts, which lets casters and others of the same
        // mesh share a batch.
        casters += batch.shadowCount;
    }
    EXPECT_EQ(casters, 2);  // the wall and the shell
    EXPECT_EQ(Meshes().InstanceCount(), 6);
}

TEST_F(SceneCollectorTest, TheNearPlaneMovesUpToTheNearestThingInView) {
    Mesh("Tank", PrimitiveShape::Box, {0, 0, 0});
    Collect();
    const engine::SceneView& view = collector.View();
    const float depth = std::sqrt(800.0f);  // the box centre is 20√2 ahead
    EXPECT_GT(view.nearPlane, 10);
    // Half the diagonal of a unit box is about 0.866, so no corner is nearer than roughly 28.28 -
    // 0.87 = 27.41.
    EXPECT_LT(view.nearPlane, depth - 0.87f);  // before the box's nearest corner
    EXPECT_EQ(view.farPlane, 1000);

    // This box spans y 19 to 20 and z -20 to -19, so the camera sits on its edge. No room is left
    // to move the plane, and it falls back to the camera's own.
    Mesh("Close", PrimitiveShape::Box, {0, 19.5f, -19.5f});
    Collect();
    EXPECT_EQ(collector.View().nearPlane, camera->NearClipPlane());
}

TEST_F(SceneCollectorTest, RoundMeshesSeenSmallAreDrawnCoarse) {
    const MeshRenderer* nearBall = Mesh("Near", PrimitiveShape::Sphere, {0, 0, 0}, {3, 3, 3});
    const MeshRenderer* farBall =
        Mesh("Far", PrimitiveShape::Sphere, {0, -60, 60}, {0.5f, 0.5f, 0.5f});  // ~6 px
    Mesh("NearBox", PrimitiveShape::Box, {3, 0, 0});
    Mesh("FarBox", PrimitiveShape::Box, {3, -60, 60});
    Collect();
    // Fine sphere, coarse sphere and box: the near and far boxes share a batch because a box has
    // the same mesh at both levels.
    ASSERT_EQ(Meshes().OpaqueBatches().size(), 3u);
    int coarse = -1;
    for (const engine::MeshBatch& batch : Meshes().OpaqueBatches()) {
        // Looks for the round mesh that is not the fine sphere. If none was drawn, coarse stays -1
        // and the comparison below fails.
        if (library.IsRound(batch.mesh) && batch.mesh != library.Choose(*nearBall).mesh) {
            coarse = batch.mesh;
        }
    }
    EXPECT_EQ(coarse, library.Choose(*farBall, engine::MeshDetail::Coarse).mesh);
}

TEST_F(SceneCollectorTest, ParticlesAreGatheredByBlend) {
    // Each system holds six particles after its short step, so a hidden or disabled one that
    // slipped in would turn a 6 into a 12.
    auto burst = [](const std::string& name, const char* blend, GameObject* parent = nullptr) {
        GameObject* object = GameObject::Create(name, parent);
        auto* system = object->AddComponent<engine::ParticleSystem>();
        system->Load({{"rate", 0}, {"bursts", {{0, 6}}}, {"speed", 0}, {"blend", blend}});
        system->Play();
        system->Simulate(0.01f);
        return system;
    };
    burst("Flash", "additive");
    burst("Smoke", "alpha");
    burst("Dust", "alpha")->Owner().SetActive(false);
    burst("Sparks", "additive")->SetEnabled(false);
    Collect();
    EXPECT_EQ(collector.Particles().AdditiveCount(), 6);
    EXPECT_EQ(collector.Particles().AlphaCount(), 6);
}

TEST_F(SceneCollectorTest, DrawnLinesAreGatheredWithTheirMaterialAndTexture) {
    engine::LineRenderer* drawn = engine::Lines::Create("Move", {{-2, 0, 0}, {2, 0, 0}}, 30);
    drawn->SetColor({0, 1, 0, 1});
    drawn->SetTexture("Prefabs/Running/UI/line");
    auto material = std::make_shared<engine::Material>("Line");
    material->SetColor(engine::Material::kColor, {0.5f, 0.5f, 0.5f, 1});
    drawn->SetMaterial(material);
    // A line is gathered once it has been told to draw; the second one below is created and left
    // at that, so a single segment is expected.
    drawn->Draw3D();
    engine::Lines::Create("NotDrawn", {{-2, 0, 1}, {2, 0, 1}}, 30);
    Collect();
    ASSERT_EQ(collector.Lines().SegmentCount(), 1);
    ASSERT_EQ(collector.Lines().Ranges().size(), 1u);
    // The first path asked for is numbered 1.
    EXPECT_EQ(collector.Lines().Ranges().front().texture, 1);
    // Line colour times material colour, channel by channel: (0,1,0,1) × (0.5,0.5,0.5,1) =
    // (0,0.5,0,1).
    EXPECT_EQ(collector.Lines().Vertices().front().color, Vector4(0, 0.5f, 0, 1));
}

TEST_F(SceneCollectorTest, MeshTexturesBatchApart) {
    Mesh("Plain", PrimitiveShape::Box, {0, 0, 0});
    Mesh("Painted", PrimitiveShape::Box, {1, 0, 0})->SetTexture("Prefabs/Running/UI/camo");
    Mesh("AlsoPainted", PrimitiveShape::Box, {2, 0, 0})->SetTexture("Prefabs/Running/UI/camo");
    Collect();
    ASSERT_EQ(Meshes().OpaqueBatches().size(), 2u);
    for (const engine::MeshBatch& batch : Meshes().OpaqueBatches()) {
        // All three boxes use one mesh, so the texture alone splits them: two under texture 1, and
        // the plain box by itself.
        EXPECT_EQ(batch.count, batch.texture == 1 ? 2 : 1);
    }
}

}  // namespace
