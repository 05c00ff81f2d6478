/*
 * Checks what the bake command makes of a scene file. The good scene is the shared arena: single
 * points are probed on the loaded mesh, and a second bake must give the same bytes. The bad scenes
 * are each baked in an asset root of their own and must leave an error with the reason and no
 * graph file. The last test calls the command directly to check its exit code and both output
 * streams.
 */
#include "NavigationFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using engine::Navigation;
using engine::Vector3;
using navigation_test::NavigationFixture;

namespace {

class NavMeshBakeTest : public NavigationFixture {};

// One probe: whether the point must be on the baked mesh, with a text that identifies it when the
// check fails.
struct Spot {
    const char* what;
    Vector3 point;
    bool onMesh;
};

// Many probes come in pairs on both sides of a border, so a mesh cut too wide fails as surely as
// one cut too narrow. The ground ends at x = 30 and the mesh an agent radius of 0.5 earlier, so
// 29.8 is already off it.
TEST_F(NavMeshBakeTest, MeshIsTheGroundMinusWallsAndObstacles) {
    LoadArena();
    const Spot spots[] = {
        {"open ground", {0, 0, 10}, true},
        {"under the north wall", {-6, 0, 20}, false},
        {"within an agent radius of the north wall", {-6, 0, 20.9f}, false},
        {"just clear of the north wall", {-6, 0, 21.2f}, true},
        {"the gap of the north wall", {24, 0, 20}, true},
        {"under the south wall", {6, 0, -20}, false},
        {"the gap of the south wall", {-24, 0, -20}, true},
        {"inside the capsule of an obstacle group", {-10, 0, 1.7f}, false},
        {"beside the capsule", {-10, 0, 2.3f}, true},
        {"inside the sphere of an obstacle group", {10, 0, -2.2f}, false},
        {"beside the sphere", {10, 0, -2.8f}, true},
        {"inside the rotated, stretched bunker", {0, 0, 39}, false},
        {"beside the bunker, where it would be without its rotation", {2.9f, 0, 37.9f}, true},
        {"under an arch higher than a unit", {-20, 0, -35}, true},
        {"under a trigger on the wall layer", {0, 0, -35}, true},
        {"under a collider on another layer", {20, 0, -35}, true},
        {"under an inactive wall", {0, 0, -10}, true},
        {"within an agent radius of the ground's edge", {29.8f, 0, 0}, false},
        {"off the ground", {35, 0, 0}, false},
    };
    for (const Spot& spot : spots) {
        EXPECT_EQ(Navigation::CheckPointInNode(spot.point), spot.onMesh) << spot.what;
    }
}

// Equal bytes from two different roots mean that nothing about the place or the moment of baking
// may enter the graph file.
TEST_F(NavMeshBakeTest, BakingIsRepeatable) {
    testing_support::TempDirectory other;
    ASSERT_EQ(navigation_test::WriteAndBake(other, "NavArena", navigation_test::ArenaScene()), "");
    EXPECT_EQ(testing_support::ReadFile(other.Path() / "Graphs/NavArena.navgraph"),
              testing_support::ReadFile(navigation_test::BakedArena().Path() / "Graphs/NavArena.navgraph"));
}

struct BadScene {
    const char* what;
    // Owns its text, because several scenes are joined at run time from withGround and a pointer
    // into such a temporary would dangle.
    std::string text;
    const char* message;  // part of the error the bake must print
};

TEST(NavMeshBakeErrors, BadScenesAreRefusedWithTheReason) {
    const char* ground = R"({"name": "Ground", "layer": "MapBottom", "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]})";
    // The object list is left open on purpose: each scene that uses it adds a comma, its faulty
    // node and the closing brackets. With valid ground in place, the error can only come from that
    // node.
    const std::string withGround = std::string("{\"objects\": [") + ground;
    const BadScene scenes[] = {
        {"not JSON", "{\"objects\": [", "not valid JSON"},
        {"no object list", "{\"name\": \"x\"}", "\"objects\" array"},
        {"a bad vector in a nested node",
         R"({"objects": [{"name": "Walls", "children": [{"name": "North", "position": [1, 2]}]}]})",
         "node \"Walls/North\": \"position\" must be an array of 3 numbers"},
        {"a negative box size", withGround + R"(, {"name": "W", "layer": "Wall", "components": [{"type": "BoxCollider", "size": [1, -1, 1]}]}]})",
         "node \"W\": component 0: BoxCollider: \"size\""},
        {"a capsule on no axis", withGround + R"(, {"name": "P", "layer": "Wall", "components": [{"type": "CapsuleCollider", "direction": 3}]}]})",
         "\"direction\" must be 0 (x), 1 (y) or 2 (z)"},
        {"a component without type", withGround + R"(, {"name": "C", "components": [{"size": 1}]}]})",
         "node \"C\": component 0: a component needs a \"type\" string"},
        {"no ground", R"({"objects": [{"name": "W", "layer": "Wall", "components": [{"type": "BoxCollider"}]}]})",
         "no walkable ground"},
        {"ground all walled over", withGround + R"(, {"name": "Roof", "layer": "Wall", "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]}]})",
         "no walkable area"},
    };
    // A new root for each scene keeps one result from hiding another. The error must carry the
    // command and scene name as well as the reason, and the graph must not exist afterwards.
    for (const BadScene& scene : scenes) {
        testing_support::TempDirectory root;
        const std::string error = navigation_test::WriteAndBake(root, "Bad", scene.text);
        EXPECT_NE(error.find("bake-navmesh Bad: "), std::string::npos) << scene.what << ": " << error;
        EXPECT_NE(error.find(scene.message), std::string::npos) << scene.what << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(root.Path() / "Graphs/Bad.navgraph")) << scene.what;
    }
}

// The root is empty, so the first name simply has no scene; the others try to leave the Scenes
// folder by a relative and an absolute path. Each gives exit code 1, a message on err that repeats
// the name, and nothing on out.
TEST(NavMeshBakeErrors, TheCommandRefusesUnknownAndUnsafeSceneNames) {
    testing_support::TempDirectory root;
    for (const std::string name : {"Nowhere", "../Scenes/Stage1", "/etc/passwd"}) {
        std::ostringstream out, err;
        EXPECT_EQ(engine::BakeNavMeshCommand(name, root.Path(), out, err), 1) << name;
        EXPECT_NE(err.str().find("bake-navmesh " + name + ": "), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
}

}  // namespace
