/*
 * Exercises line renderers from creation to destruction: circle geometry, drawing relative to
 * another object, lifetime, and loading from JSON. Points() holds the local points, while
 * WorldPoints() holds the result of the last draw, so the tests move a transform and then draw or
 * step a frame before reading positions. Stepping the fixture's world refreshes automatically
 * drawn lines and also completes deferred destruction. Refused input is checked through the
 * captured log and through the values that stay unchanged.
 */
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Lines.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace {

using engine::Handle;
using engine::LineRenderer;
using engine::Lines;
using engine::Vector3;

// Compares each axis with an absolute tolerance, since rotated and trigonometric results are
// rarely exact.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class LineRendererTest : public ::testing::Test {
protected:
    engine::World world;
    engine::LogCapture log;
};

TEST_F(LineRendererTest, CirclesSpreadTheirPointsEvenlyAndClose) {
    // MakeCircle keeps the number of points the line already has, so the size of this vector sets
    // how finely the circle is divided.
    LineRenderer* circle = Lines::Create("Circle", std::vector<Vector3>(5), 2, engine::LineJoins::Weld);
    ASSERT_TRUE(circle->MakeCircle({1, 0, 2}, {0, 1, 0}, 3));
    // Five points make four steps of 90 degrees, because the last repeats the first. With centre
    // (1, 0, 2) and radius 3 the circle starts on +x at (4, 0, 2) and passes +z at (1, 0, 5).
    const Vector3 expected[] = {{4, 0, 2}, {1, 0, 5}, {-2, 0, 2}, {1, 0, -1}, {4, 0, 2}};
    ASSERT_EQ(circle->PointCount(), 5);
    for (int i = 0; i < 5; ++i) {
        ExpectNear(circle->Points()[i], expected[i]);
    }
    // Compared exactly, as the tolerance above would let a tiny gap at the seam pass.
    EXPECT_EQ(circle->Points().front(), circle->Points().back());

    circle->SetPoints(std::vector<Vector3>(360));
    // The normal has length 2, yet the points must lie 1.5 from the centre: only its direction
    // counts.
    ASSERT_TRUE(circle->MakeCircle({0, 0, 0}, {0, 0, 2}, 1.5f));  // standing upright, facing z
    for (const Vector3& point : circle->Points()) {
        EXPECT_NEAR(glm::length(point), 1.5f, 1e-4f);
        EXPECT_NEAR(point.z, 0, 1e-5f);
    }
    EXPECT_EQ(circle->PointCount(), 360);
}

TEST_F(LineRendererTest, CirclesNeedThreePointsARadiusAndANormal) {
    LineRenderer* line = Lines::Create("Short", std::vector<Vector3>(2), 1);
    EXPECT_FALSE(line->MakeCircle({0, 0, 0}, {0, 1, 0}, 1));
    // Eight points rule out the count as the cause, so the next two calls are refused for the zero
    // normal and the negative radius alone. All three refusals log a message with the same
    // beginning.
    line->SetPoints(std::vector<Vector3>(8, Vector3(7)));
    EXPECT_FALSE(line->MakeCircle({0, 0, 0}, {0, 0, 0}, 1));
    EXPECT_FALSE(line->MakeCircle({0, 0, 0}, {0, 1, 0}, -1));
    EXPECT_EQ(line->Points()[0], Vector3(7));  // refused circles leave the points alone
    EXPECT_EQ(log.CountStartingWith("LineRenderer \"Short\": a circle needs at least 3 points"), 3);
}

TEST_F(LineRendererTest, AutomaticLinesFollowTheirDrawingTransformAndOthersDoNot) {
    engine::GameObject* plane = engine::GameObject::Create("Plane");
    plane->GetTransform().SetPosition({10, 0, 0});
    LineRenderer* follows =
        Lines::Create("Follows", {{0, 0, 0}, {0, 0, 1}}, 30, engine::LineJoins::None, plane);
    LineRenderer* once = Lines::Create("Once", {{0, 0, 0}}, 30, engine::LineJoins::None, plane);
    EXPECT_FALSE(follows->IsDrawn());
    follows->Draw3DAuto();
    once->Draw3D();
    // Draw3DAuto draws at once, so the result is there without a frame step: local (0, 0, 1) plus
    // the plane's (10, 0, 0).
    ExpectNear(follows->WorldPoints()[1], {10, 0, 1});

    plane->GetTransform().SetPosition({0, 0, 5});
    plane->GetTransform().SetEulerAngles({0, 90, 0});
    follows->AddPoint({0, 0, 2});
    world.StepFrame(0.02);
    ASSERT_EQ(follows->WorldPoints().size(), 3u);
    // The turn of 90 degrees about y takes (0, 0, 2) to (2, 0, 0), and the plane's position then
    // adds (0, 0, 5).
    ExpectNear(follows->WorldPoints()[2], {2, 0, 5});  // local +z points along world +x now
    // Draw3D is a single draw, so this line keeps the place the plane had at that moment.
    ExpectNear(once->WorldPoints()[0], {10, 0, 0});

    follows->StopDrawing3DAuto();
    plane->GetTransform().SetPosition({0, 0, 0});
    world.StepFrame(0.02);
    // A stopped line keeps its last drawn points: still (0, 0, 5), though the plane has moved to
    // the origin.
    ExpectNear(follows->WorldPoints()[0], {0, 0, 5});
}

TEST_F(LineRendererTest, DestroyedLinesAndDrawingTransformsTakeTheirLinesAway) {
    engine::GameObject* plane = engine::GameObject::Create("Plane");
    // The handle turns null when the line is destroyed, which a raw pointer could not show.
    Handle<LineRenderer> line = Lines::Create("Line", {{0, 0, 0}}, 5, engine::LineJoins::None, plane);
    line->Draw3DAuto();
    // Fetched now because the handle is empty after Destroy. The object itself lasts until the
    // next frame step, so it can still be asked whether it is active.
    engine::GameObject* lineObject = &line->Owner();
    EXPECT_EQ(lineObject->Parent(), plane);
    Lines::Destroy(line);
    EXPECT_FALSE(line);
    EXPECT_FALSE(lineObject->ActiveSelf());  // hidden at once
    world.StepFrame(0.02);
    EXPECT_EQ(plane->FindChild("Line"), nullptr);
    Lines::Destroy(line);  // none: nothing happens

    // Here the drawing transform is destroyed, not the line; as its child, the line goes with it.
    Handle<LineRenderer> orphan = Lines::Create("Orphan", {{0, 0, 0}}, 5, engine::LineJoins::None, plane);
    orphan->Draw3DAuto();
    engine::GameObject::Destroy(plane);
    world.StepFrame(0.02);
    EXPECT_FALSE(orphan);
    // One more frame runs with the line gone, so automatic drawing must no longer hold on to it.
    world.StepFrame(0.02);

    Handle<LineRenderer> moved = Lines::Create("Moved", {{1, 0, 0}}, 5);
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    holder->GetTransform().SetPosition({0, 3, 0});
    moved->SetDrawTransform(holder);
    moved->Draw3D();
    ExpectNear(moved->WorldPoints()[0], {1, 3, 0});
    moved->SetDrawTransform(nullptr);
    moved->Draw3D();
    ExpectNear(moved->WorldPoints()[0], {1, 0, 0});
}

TEST_F(LineRendererTest, TheCameraLinesFaceBelongsToTheWorld) {
    EXPECT_EQ(Lines::Camera3D(), nullptr);
    engine::GameObject* camera = engine::GameObject::Create("BlankCamera");
    Lines::SetCamera3D(camera);
    EXPECT_EQ(Lines::Camera3D(), camera);
    // DestroyNow needs no frame step, and the stored camera must read as null straight afterwards.
    engine::GameObject::DestroyNow(camera);
    EXPECT_EQ(Lines::Camera3D(), nullptr);
}

TEST_F(LineRendererTest, TemplateLinesReadTheirLookAndDrawWithTheFirstFrame) {
    engine::RegisterLineComponents();
    engine::GameObject* object = engine::GameObject::Create("Ring");
    auto* line = object->AddComponent<LineRenderer>();
    line->Load({{"points", {{0, 0, 0}, {1, 0, 0}}},
                {"width", 12},
                {"color", "#FF000080"},
                {"texture", "Prefabs/Running/UI/Line"},
                {"textureScale", 2},
                {"joins", "weld"},
                {"auto", true}});
    EXPECT_EQ(line->PointCount(), 2);
    EXPECT_FLOAT_EQ(line->Width(), 12);
    // Alpha 80 in hex is 128 of 255, about 0.502, hence the wider tolerance.
    EXPECT_NEAR(line->Color().a, 0.5f, 1e-2f);
    EXPECT_EQ(line->Texture(), "Prefabs/Running/UI/Line");
    EXPECT_EQ(line->Joins(), engine::LineJoins::Weld);
    // Unlike Draw3DAuto, the "auto" setting does not draw during Load; the first frame step does.
    EXPECT_FALSE(line->IsDrawn());
    world.StepFrame(0.02);
    EXPECT_TRUE(line->IsDrawn());

    // Each bad value is reported on its own, and the points and width from the first Load stay in
    // force.
    line->Load({{"points", {{0, 0}}}, {"width", 0}, {"joins", "round"}});
    EXPECT_TRUE(log.Contains("LineRenderer \"Ring\": \"points\" must be an array of [x, y, z] points"));
    EXPECT_TRUE(log.Contains("LineRenderer \"Ring\": width must be above 0 pixels"));
    EXPECT_TRUE(log.Contains("LineRenderer \"Ring\": \"joins\" \"round\" is not one of the known names"));
    EXPECT_EQ(line->PointCount(), 2);
    EXPECT_FLOAT_EQ(line->Width(), 12);
}

}  // namespace
