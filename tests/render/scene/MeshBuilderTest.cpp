// Primitive meshes: closed, outward facing, unit sized, and what the library shares.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/MeshRenderer.h"
#include "platform/core/World.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshLibrary.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <functional>
#include <string>

namespace {

using engine::MeshBuilder;
using engine::MeshData;
using engine::PrimitiveShape;
using engine::Vector3;

// One row of the shape table. halfExtents is what the bounds must come to, and flat picks the
// direction that fronts are tested against. The builder is kept as a callable, so the mesh is made
// inside the test that checks it.
struct ShapeCase {
    std::string name;
    std::function<MeshData()> build;
    bool flat;
    Vector3 halfExtents;
};

// A triangle's front is seen counter-clockwise on screen; with x right, y up and z away from
// the viewer that makes the edges' cross product point away from the front.
Vector3 FrontOf(const MeshData& mesh, size_t triangle) {
    // Three indices in a row make a triangle, each naming a vertex. Nothing is range checked here,
    // so the indices must already be known to lie inside the vertex list.
    const Vector3& a = mesh.vertices[mesh.indices[triangle * 3]].position;
    const Vector3& b = mesh.vertices[mesh.indices[triangle * 3 + 1]].position;
    const Vector3& c = mesh.vertices[mesh.indices[triangle * 3 + 2]].position;
    // For a = (0,0,0), b = (1,0,0), c = (0,0,1) the cross product is (0,-1,0) and the result
    // (0,1,0), facing up. The length is twice the triangle's area, so callers that need a unit
    // vector normalise it, and a triangle without area gives zero.
    return -glm::cross(b - a, c - a);
}

// The mean of the three corners. On a convex solid centred on the origin this is also a direction
// pointing out through the triangle, which is how the shape test uses it.
Vector3 CentreOf(const MeshData& mesh, size_t triangle) {
    Vector3 sum(0);
    for (int corner = 0; corner < 3; ++corner) {
        sum += mesh.vertices[mesh.indices[triangle * 3 + corner]].position;
    }
    return sum / 3.0f;
}

class MeshShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(MeshShapeTest, UnitSizedFacingOutwardWithUnitNormals) {
    const ShapeCase& shape = GetParam();
    const MeshData mesh = shape.build();
    // These checks are ASSERTs because the loops below look vertices up by index: a bad index
    // would read past the vector, and an empty mesh would pass the loops without testing anything.
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (uint32_t index : mesh.indices) {
        ASSERT_LT(index, mesh.vertices.size());
    }
    // Centred on the origin, so scaling a mesh to a size does not shift it.
    EXPECT_NEAR(glm::length(mesh.boundsCentre), 0, 1e-5f);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mesh.boundsHalfExtents[axis], shape.halfExtents[axis], 1e-4f) << "axis " << axis;
    }
    for (const engine::MeshVertex& vertex : mesh.vertices) {
        EXPECT_NEAR(glm::length(vertex.normal), 1, 1e-4f);
        // Just u is held to 0..1, with a little room for rounding; v is not tested.
        EXPECT_GE(vertex.uv.x, -1e-5f);
        EXPECT_LE(vertex.uv.x, 1 + 1e-5f);
    }
    for (size_t triangle = 0; triangle < mesh.indices.size() / 3; ++triangle) {
        const Vector3 front = FrontOf(mesh, triangle);
        // Solids are convex round their centre: every front points away from it. Flat shapes
        // face up.
        const Vector3 outward = shape.flat ? Vector3(0, 1, 0) : CentreOf(mesh, triangle);
        // Strictly greater than zero, so a triangle without area fails as well as one wound the
        // wrong way: its front is the zero vector.
        EXPECT_GT(glm::dot(front, outward), 0) << shape.name << " triangle " << triangle << " faces inward";
    }
}

// Builders with a detail parameter are wrapped in lambdas, because a function pointer loses
// default arguments and would not fit MeshData(). Capsule takes its height in diameters: 3 gives a
// half extent of 1.5, and 2 gives 1. The last lambda turns the name into part of the test's name,
// so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshShapeTest,
    testing::Values(ShapeCase{"box", &MeshBuilder::Box, false, {0.5f, 0.5f, 0.5f}},
                    ShapeCase{"cylinder", [] { return MeshBuilder::Cylinder(); }, false, {0.5f, 0.5f, 0.5f}},
                    ShapeCase{"cone", [] { return MeshBuilder::Cone(); }, false, {0.5f, 0.5f, 0.5f}},
                    ShapeCase{"sphere", [] { return MeshBuilder::Sphere(); }, false, {0.5f, 0.5f, 0.5f}},
                    ShapeCase{"capsule", [] { return MeshBuilder::Capsule(3); }, false, {0.5f, 1.5f, 0.5f}},
                    ShapeCase{"plane", &MeshBuilder::Plane, true, {0.5f, 0, 0.5f}},
                    ShapeCase{"disc", [] { return MeshBuilder::Disc(); }, true, {0.5f, 0, 0.5f}},
                    ShapeCase{"ring", [] { return MeshBuilder::Ring(0.6f); }, true, {0.5f, 0, 0.5f}},
                    ShapeCase{"coarse_cylinder",
                              [] { return MeshBuilder::Cylinder(engine::MeshDetail::Coarse); },
                              false,
                              {0.5f, 0.5f, 0.5f}},
                    ShapeCase{"coarse_cone",
                              [] { return MeshBuilder::Cone(engine::MeshDetail::Coarse); },
                              false,
                              {0.5f, 0.5f, 0.5f}},
                    ShapeCase{"coarse_capsule",
                              [] { return MeshBuilder::Capsule(2, engine::MeshDetail::Coarse); },
                              false,
                              {0.5f, 1, 0.5f}},
                    ShapeCase{"coarse_ring",
                              [] { return MeshBuilder::Ring(0.9f, engine::MeshDetail::Coarse); },
                              true,
                              {0.5f, 0, 0.5f}}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(MeshBuilderTest, RingLeavesItsHoleOpen) {
    const MeshData ring = MeshBuilder::Ring(0.8f);
    for (const engine::MeshVertex& vertex : ring.vertices) {
        // The outer radius is 0.5 and the hole is 0.8 of it, so 0.4. Vertices are what is tested:
        // the straight edges between inner vertices pass slightly closer to the centre.
        EXPECT_GE(glm::length(vertex.position), 0.4f - 1e-5f);
    }
}

TEST(MeshBuilderTest, CapsuleEndsAreRoundHalfADiameterHigh) {
    const MeshData capsule = MeshBuilder::Capsule(2);
    // Straight side from y = -0.5 to 0.5 at radius 0.5; above it the end narrows to its pole.
    for (const engine::MeshVertex& vertex : capsule.vertices) {
        // Distance from the y axis, the capsule's long axis.
        const float radius = glm::length(glm::vec2(vertex.position.x, vertex.position.z));
        // Height past the straight part, clamped to 0 along the side so that the same equation
        // holds there.
        const float beyond = std::max(std::abs(vertex.position.y) - 0.5f, 0.0f);
        // A side vertex has radius 0.5 and beyond 0, and the pole at y = 1 has radius 0 and beyond
        // 0.5; both sum to 0.25, the square of the end's radius. A vertex off the round surface
        // breaks the sum.
        EXPECT_NEAR(radius * radius + beyond * beyond, 0.25f, 1e-4f);
    }
}

TEST(MeshBuilderTest, ExplicitTrianglesKeepTheirWindingAndDropLeftovers) {
    // Seen from above (looking down -y with z up the screen) a, b, c run counter-clockwise:
    // the triangle faces up.
    const MeshData mesh = MeshBuilder::Triangles({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}});
    // Four points are one triangle and one left over; the point at (5,5,5) must not reach the
    // index list.
    ASSERT_EQ(mesh.indices.size(), 3u);
    const Vector3 front = glm::normalize(FrontOf(mesh, 0));
    EXPECT_NEAR(front.y, 1, 1e-5f);
    // The vertex normal has to agree with the side the winding shows, or the face would be lit as
    // if seen from behind.
    EXPECT_NEAR(glm::dot(mesh.vertices[0].normal, front), 1, 1e-5f);
}

// Each test gets a fresh library, so mesh counts start from nothing and sharing seen in a test
// comes from that test's own calls.
class MeshLibraryTest : public testing::Test {
protected:
    // Makes a configured renderer on a new object. The pointer is not the test's to delete. inner
    // is set whatever the shape, though the tests vary it just for rings.
    engine::MeshRenderer* Renderer(PrimitiveShape shape, Vector3 size, float inner = 0.8f) {
        auto* renderer = engine::GameObject::Create("Part")->AddComponent<engine::MeshRenderer>();
        renderer->SetShape(shape);
        renderer->SetSize(size);
        renderer->SetInner(inner);
        return renderer;
    }

    engine::World world;
    engine::MeshLibrary library;
};

TEST_F(MeshLibraryTest, SizesShareOneMeshAndBecomeTheScale) {
    const engine::MeshChoice small = library.Choose(*Renderer(PrimitiveShape::Box, {1, 2, 3}));
    const engine::MeshChoice large = library.Choose(*Renderer(PrimitiveShape::Box, {4, 5, 6}));
    // Meshes are built at unit size, so two boxes of different sizes differ in scale alone and the
    // second call adds nothing to the library.
    EXPECT_EQ(small.mesh, large.mesh);
    EXPECT_EQ(large.scale, Vector3(4, 5, 6));
    EXPECT_EQ(library.Count(), 1);
    EXPECT_FALSE(library.IsFlat(small.mesh));
}

TEST_F(MeshLibraryTest, FlatShapesScaleOnlyAcross) {
    for (PrimitiveShape shape : {PrimitiveShape::Plane, PrimitiveShape::Disc, PrimitiveShape::Ring}) {
        const engine::MeshChoice choice = library.Choose(*Renderer(shape, {28, 0, 16}));
        // The y size of 0 comes back as a scale of 1. The mesh has no thickness to scale, and a
        // zero on the diagonal would leave a model matrix that cannot be inverted.
        EXPECT_EQ(choice.scale, Vector3(28, 1, 16));
        EXPECT_TRUE(library.IsFlat(choice.mesh));
    }
}

TEST_F(MeshLibraryTest, RingHolesAndCapsuleProportionsMakeTheirOwnMeshes) {
    const int thin = library.Choose(*Renderer(PrimitiveShape::Ring, {8, 0, 8}, 0.97f)).mesh;
    // The hole is a fraction of the ring's radius, so rings 8 and 3 across with the same fraction
    // share a mesh, while another fraction needs its own.
    EXPECT_EQ(library.Choose(*Renderer(PrimitiveShape::Ring, {3, 0, 3}, 0.97f)).mesh, thin);
    EXPECT_NE(library.Choose(*Renderer(PrimitiveShape::Ring, {3, 0, 3}, 0.8f)).mesh, thin);

    // What counts is height over width: 1.5 / 0.5 and 3 / 1 are both 3, so these two share a mesh.
    const engine::MeshChoice tall = library.Choose(*Renderer(PrimitiveShape::Capsule, {0.5f, 1.5f, 0.5f}));
    const engine::MeshChoice same = library.Choose(*Renderer(PrimitiveShape::Capsule, {1, 3, 1}));
    EXPECT_EQ(tall.mesh, same.mesh);
    // Built three diameters high: the y scale that is left keeps the round ends round.
    EXPECT_NEAR(same.scale.y, 1, 1e-5f);
    // 1.5 / 1 is a different proportion, so stretching the first mesh would squash its round ends.
    EXPECT_NE(library.Choose(*Renderer(PrimitiveShape::Capsule, {1, 1.5f, 1})).mesh, tall.mesh);
    // With no width there is no proportion to build from, and -1 stands for no mesh.
    EXPECT_EQ(library.Choose(*Renderer(PrimitiveShape::Capsule, {0, 2, 0})).mesh, -1);
}

TEST_F(MeshLibraryTest, RoundShapesHaveACoarseVersion) {
    engine::MeshRenderer* sphere = Renderer(PrimitiveShape::Sphere, {1, 1, 1});
    const int fine = library.Choose(*sphere).mesh;
    const int coarse = library.Choose(*sphere, engine::MeshDetail::Coarse).mesh;
    EXPECT_NE(fine, coarse);
    EXPECT_TRUE(library.IsRound(fine));
    // The coarse sphere must have fewer than a quarter of the fine one's vertices.
    EXPECT_LT(library.Mesh(coarse).vertices.size() * 4, library.Mesh(fine).vertices.size());
    engine::MeshRenderer* box = Renderer(PrimitiveShape::Box, {1, 1, 1});
    // A box has no curve to simplify, so both levels of detail give the same index and near and
    // far boxes can stay in one batch.
    EXPECT_EQ(library.Choose(*box, engine::MeshDetail::Coarse).mesh, library.Choose(*box).mesh);
    EXPECT_FALSE(library.IsRound(library.Choose(*box).mesh));
}

TEST_F(MeshLibraryTest, EqualVertexListsShareAMesh) {
    const std::vector<Vector3> triangle{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    engine::MeshRenderer* first = Renderer(PrimitiveShape::Box, {1, 1, 1});
    engine::MeshRenderer* second = Renderer(PrimitiveShape::Box, {1, 1, 1});
    first->SetVertices(triangle);
    second->SetVertices(triangle);
    const engine::MeshChoice choice = library.Choose(*first);
    // The lists are compared by content: two renderers holding equal points get the same mesh.
    EXPECT_EQ(library.Choose(*second).mesh, choice.mesh);
    EXPECT_EQ(choice.scale, Vector3(1, 1, 1));
    EXPECT_EQ(library.Mesh(choice.mesh).indices.size(), 3u);
    // Moving one corner from x = 1 to x = 2 is enough to need another mesh.
    second->SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 0, 1}});
    EXPECT_NE(library.Choose(*second).mesh, choice.mesh);
}

TEST_F(MeshLibraryTest, VertexCountsThatMakeNoTrianglesAreRefused) {
    // The capture has to exist before SetVertices runs, since that call is what logs.
    engine::LogCapture log;
    engine::MeshRenderer* renderer = Renderer(PrimitiveShape::Box, {1, 1, 1});
    renderer->SetVertices({{0, 0, 0}, {1, 0, 0}});
    // Two points cannot make a triangle, so the list is turned down whole and the renderer holds
    // no vertices.
    EXPECT_TRUE(renderer->Vertices().empty());
    EXPECT_EQ(log.CountStartingWith("MeshRenderer: \"vertices\" needs three points per triangle"), 1);
}

}  // namespace
