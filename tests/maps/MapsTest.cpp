// The shipped battle maps, checked against the shipped tables: for every stage, its map scene
// builds from known components with its markers where the map layout puts them, its baked
// graph is current and holds the stage's points with room around them, the walkable ground
// links the barracks to the base and the base to the forts, the battle camera keeps the field
// on screen at every zoom and can bring every point of the stage into view, and walls and
// water shape the lanes each map's design promises.

#include "app/ComponentSetup.h"
#include "engine_interfaces/Application.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/MeshRenderer.h"
#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/Physics.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Scene.h"
#include "game_flow/GameController.h"
#include "game_flow/SceneMarkers.h"
#include "platform/core/World.h"
#include "shell/CameraController.h"
#include "tables/AttachmentInfo.h"
#include "tables/FortInfo.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"
#include "tables/StageInfo.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using engine::Navigation;
using engine::Vector3;

namespace {

using PathPtr = std::shared_ptr<const engine::Path>;

constexpr float kPointRoom = 3;  // round the base, the delivery spot, prepare and barrack points
const Vector3 kDeliveryOffset(10, 0, 0);  // where a delivered unit drives first

std::string Where(const Vector3& point) {
    std::ostringstream text;
    text << "(" << point.x << ", " << point.z << ")";
    return text.str();
}

/// A named point of a stage and the open ground it needs round it.
struct StagePoint {
    std::string what;
    Vector3 position;
    float room = kPointRoom;
};

class MapsTest : public ::testing::Test {
protected:
    MapsTest() : _previousRoot(engine::Resources::Shared().Root()) {
        engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
        GameController::DefineLayers();
        RegisterGameComponents();
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        _registry = controllers->AddComponent<InfoManager>();
        NetLoader* loader = controllers->AddComponent<NetLoader>();
        NetLoader::Release = true;
        loader->LoadInfos();
        _tablesLoaded = world.RunUntil([&] { return loader->Process >= loader->Total; }, 200);
        NetLoader::Release = false;
    }
    ~MapsTest() override { engine::Resources::SetShared(_previousRoot); }

    void SetUp() override { ASSERT_TRUE(_tablesLoaded) << "the shipped tables did not load"; }

    std::vector<const StageInfo*> Stages() const {
        std::vector<const StageInfo*> stages;
        for (const auto& entry : _registry->StageDic) {
            stages.push_back(&entry.Item);
        }
        return stages;
    }

    const AttachmentInfo& LayoutOf(const StageInfo& stage) const {
        return _registry->AttachmentDic.At(stage.AttachmentID);
    }

    /// Base, delivery spot, prepare points, barrack points and forts of a stage.
    std::vector<StagePoint> PointsOf(const StageInfo& stage) const {
        const AttachmentInfo& layout = LayoutOf(stage);
        std::vector<StagePoint> points{{"base", layout.Base.TroopPosition},
                                       {"delivery spot", layout.Base.TroopPosition + kDeliveryOffset}};
        for (size_t i = 0; i < layout.PreparePoints.size(); ++i) {
            points.push_back({"prepare point " + std::to_string(i + 1), layout.PreparePoints[i]});
        }
        for (size_t i = 0; i < layout.BarrackPoints.size(); ++i) {
            points.push_back({"barrack point " + std::to_string(i + 1), layout.BarrackPoints[i]});
        }
        for (size_t i = 0; i < layout.Forts.size(); ++i) {
            // The whole capture ring must be open ground.
            const FortInAttachment& fort = layout.Forts[i];
            points.push_back({"fort " + std::to_string(i + 1), fort.FortPosition, fort.FortInfo->Scope});
        }
        return points;
    }

    static std::string Describe(const StageInfo& stage) {
        return "stage " + std::to_string(stage.ID) + " (" + stage.Scene + ")";
    }

    /// Loads a map scene the way a battle does; null when it failed.
    engine::Scene* LoadScene(const std::string& name) {
        auto operation = engine::SceneManager::LoadSceneAdditiveAsync(name);
        world.RunUntil([&] { return operation->IsDone(); }, 10);
        return operation->IsDone() && operation->Succeeded() ? engine::SceneManager::FindScene(name) : nullptr;
    }

    void LoadGraph(const std::string& scene) {
        const engine::NavigationStatus status = Navigation::LoadGraph(scene);
        ASSERT_TRUE(status) << status.message;
    }

    /// On the mesh: a node lies within a small box around the point and contains it.
    static bool OnMesh(const Vector3& point) {
        const engine::NavNode node = Navigation::NearestNode(point, {0.5f, 1, 0.5f});
        return node.IsValid() && Navigation::NodeContains(node, point);
    }

    /// The first point within `radius` of `centre` (rings a unit apart, 24 directions) that is
    /// off the mesh; none when the whole disc is walkable.
    static std::optional<Vector3> FirstBlockedAround(const Vector3& centre, float radius) {
        for (float ring = 1; ring <= radius + 1e-3f; ring += 1) {
            for (int step = 0; step < 24; ++step) {
                const float angle = static_cast<float>(step) * 3.14159265f / 12;
                const Vector3 point = centre + Vector3(std::sin(angle), 0, std::cos(angle)) * ring;
                if (!Navigation::CheckPointInNode(point)) {
                    return point;
                }
            }
        }
        return std::nullopt;
    }

    PathPtr PathBetween(const Vector3& from, const Vector3& to) {
        if (!_seeker) {
            _seeker = engine::GameObject::Create("seeker")->AddComponent<engine::PathRequester>();
        }
        PathPtr result;
        _seeker->StartPath(from, to, [&](const PathPtr& path) { result = path; });
        world.RunUntil([&] { return result != nullptr; }, 50);
        return result;
    }

    /// Empty when a whole path leads from `from` to `to`, else why not.
    std::string PathProblem(const Vector3& from, const Vector3& to) {
        const PathPtr path = PathBetween(from, to);
        if (!path) {
            return "no answer";
        }
        if (path->error) {
            return path->errorText;
        }
        if (path->partial || glm::distance(path->End(), to) > 0.1f) {
            return "ends short at " + Where(path->End());
        }
        return "";
    }

    /// The x of every place where the path crosses the line z = `z`.
    static std::vector<float> CrossingsAt(const engine::Path& path, float z) {
        std::vector<float> crossings;
        for (size_t i = 1; i < path.corners.size(); ++i) {
            const Vector3 a = path.corners[i - 1], b = path.corners[i];
            if ((a.z - z) * (b.z - z) <= 0 && a.z != b.z) {
                crossings.push_back(a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z));
            }
        }
        return crossings;
    }

    engine::World world;

private:
    std::filesystem::path _previousRoot;
    InfoManager* _registry = nullptr;
    engine::PathRequester* _seeker = nullptr;
    bool _tablesLoaded = false;
};

/// World positions of the objects of `scene` that carry marker T.
template <class T>
std::vector<Vector3> MarkerPositions(const engine::Scene& scene) {
    std::vector<Vector3> positions;
    for (const auto& root : scene.Roots()) {
        for (T* marker : root->GetComponentsInChildren<T>()) {
            positions.push_back(marker->GetTransform().Position());
        }
    }
    return positions;
}

bool HasMarkerAt(const std::vector<Vector3>& markers, const Vector3& point) {
    for (const Vector3& marker : markers) {
        if (glm::distance(marker, point) < 0.01f) {
            return true;
        }
    }
    return false;
}

TEST_F(MapsTest, EveryStageMapBuildsFromKnownComponentsWithItsMarkersOnItsGround) {
    std::set<std::string> scenes;
    for (const StageInfo* stage : Stages()) {
        scenes.insert(stage->Scene);
    }
    ASSERT_FALSE(scenes.empty());
    for (const std::string& name : scenes) {
        engine::LogCapture log;
        engine::Scene* scene = LoadScene(name);
        ASSERT_NE(scene, nullptr) << name << " did not load";
        for (const auto& line : log.Lines()) {
            EXPECT_NE(line.level, engine::LogLevel::Error) << name << ": " << line.text;
        }
        EXPECT_FALSE(MarkerPositions<NavMeshSuface>(*scene).empty()) << name;
        EXPECT_FALSE(MarkerPositions<SceneLoader>(*scene).empty()) << name;
        const auto bases = MarkerPositions<MapBase>(*scene);
        const auto prepares = MarkerPositions<MapPrepare>(*scene);
        const auto barracks = MarkerPositions<MapBarrack>(*scene);
        for (const StageInfo* stage : Stages()) {
            if (stage->Scene != name) {
                continue;
            }
            const AttachmentInfo& layout = LayoutOf(*stage);
            EXPECT_TRUE(HasMarkerAt(bases, layout.Base.TroopPosition)) << Describe(*stage) << ": no MapBase at the base";
            for (const Vector3& point : layout.PreparePoints) {
                EXPECT_TRUE(HasMarkerAt(prepares, point)) << Describe(*stage) << ": no MapPrepare at " << Where(point);
            }
            for (const Vector3& point : layout.BarrackPoints) {
                EXPECT_TRUE(HasMarkerAt(barracks, point)) << Describe(*stage) << ": no MapBarrack at " << Where(point);
            }
        }
        engine::SceneManager::UnloadSceneAsync(name);
        world.StepFrame(0.02);
    }
}

TEST_F(MapsTest, EveryStageGraphIsCurrentAndHoldsItsPointsWithRoomAroundThem) {
    for (const StageInfo* stage : Stages()) {
        SCOPED_TRACE(Describe(*stage));
        LoadGraph(stage->Scene);
        for (const StagePoint& point : PointsOf(*stage)) {
            ASSERT_TRUE(OnMesh(point.position)) << point.what << " " << Where(point.position) << " is off the mesh";
            const std::optional<Vector3> blocked = FirstBlockedAround(point.position, point.room);
            EXPECT_FALSE(blocked) << point.what << " " << Where(point.position) << " lacks " << point.room
                                  << " units of open ground: " << Where(*blocked) << " is off the mesh";
        }
    }
}

TEST_F(MapsTest, EveryStageLinksItsBarracksToTheBaseAndTheBaseToItsForts) {
    for (const StageInfo* stage : Stages()) {
        SCOPED_TRACE(Describe(*stage));
        LoadGraph(stage->Scene);
        const AttachmentInfo& layout = LayoutOf(*stage);
        const Vector3 base = layout.Base.TroopPosition;
        for (const Vector3& barrack : layout.BarrackPoints) {
            EXPECT_EQ(PathProblem(barrack, base), "") << "from the barrack point " << Where(barrack);
        }
        for (const FortInAttachment& fort : layout.Forts) {
            EXPECT_EQ(PathProblem(base, fort.FortPosition), "") << "to the fort " << Where(fort.FortPosition);
        }
        for (const Vector3& prepare : layout.PreparePoints) {
            EXPECT_EQ(PathProblem(base + kDeliveryOffset, prepare), "") << "delivery to " << Where(prepare);
        }
    }
}

// The battle camera as the main scene sets it up, on the screens of a phone and a tablet held
// upright, with its controller in a running battle.
class MapCameraTest : public MapsTest {
protected:
    struct Screen {
        int width;
        int height;
        const char* what;
    };
    static constexpr Screen kScreens[] = {{540, 960, "phone"}, {768, 1024, "tablet"}};

    MapCameraTest() {
        flow = engine::GameObject::Create("GameController")->AddComponent<GameController>();
        flow->CurrentState = RunState::NormalBattleStart;
        flow->SetEnabled(false);  // no run-state machine: only IsInBattle is asked
        engine::GameObject* object = engine::GameObject::Create("MainCamera");
        object->GetTransform().SetPosition({0, 80, -56});
        object->GetTransform().SetEulerAngles({60, 0, 0});
        object->AddComponent<engine::Camera>()->SetMain(true);
        controller = object->AddComponent<CameraController>();
    }
    ~MapCameraTest() override { engine::Application::SetScreenSize(1080, 1920); }

    Vector3 Position() const { return controller->GetTransform().Position(); }
    void Place(const Vector3& position) { controller->GetTransform().SetPosition(position); }
    /// One mouse-wheel step of the pinch (positive: closer).
    static void Pinch(float delta) { engine::Gestures::Wheel({10, 10}, delta); }

    /// [world] where a screen point's ray meets the ground plane; none above the horizon.
    static std::optional<Vector3> GroundAt(const engine::Vector2& screen) {
        const engine::Ray ray = engine::Camera::Main()->ScreenPointToRay(screen);
        if (ray.direction.y >= 0) {
            return std::nullopt;
        }
        return ray.GetPoint(-ray.origin.y / ray.direction.y);
    }

    GameController* flow = nullptr;
    CameraController* controller = nullptr;
};

// The land drawn round a map: the rectangle of its "Backdrop" plane.
struct Land {
    float x0, z0, x1, z1;
    bool Holds(const Vector3& p) const { return p.x >= x0 && p.x <= x1 && p.z >= z0 && p.z <= z1; }
};

TEST_F(MapCameraTest, EveryStageKeepsTheFieldUnderTheMiddleAndLandToTheCornersAtEveryZoom) {
    const engine::LayerMask ground = engine::Layers::MaskOf({GameController::MapBottomLayerName});
    std::set<std::string> scenes;
    for (const StageInfo* stage : Stages()) {
        scenes.insert(stage->Scene);
    }
    for (const std::string& name : scenes) {
        const engine::Scene* scene = LoadScene(name);
        ASSERT_NE(scene, nullptr) << name;
        const engine::GameObject* backdrop = nullptr;
        for (const auto& root : scene->Roots()) {
            backdrop = root->Name() == "Scenery" ? root->FindChild("Backdrop") : backdrop;
        }
        const auto* plane = backdrop ? backdrop->GetComponent<engine::MeshRenderer>() : nullptr;
        ASSERT_NE(plane, nullptr) << name << " has no Backdrop plane";
        const Vector3 centre = backdrop->GetTransform().Position();
        const Vector3 size = plane->Size();
        const Land land{centre.x - size.x / 2, centre.z - size.z / 2, centre.x + size.x / 2,
                        centre.z + size.z / 2};
        for (const StageInfo* stage : Stages()) {
            if (stage->Scene != name) {
                continue;
            }
            for (const Screen& screen : kScreens) {
                engine::Application::SetScreenSize(screen.width, screen.height);
                const float w = static_cast<float>(screen.width);
                const float h = static_cast<float>(screen.height);
                const auto check = [&](const Vector3& place, const std::string& where) {
                    Place(place);
                    const std::string trace = Describe(*stage) + " on a " + screen.what + ", camera " +
                                              where + " at " + Where(place) + " height " +
                                              std::to_string(place.y);
                    for (const engine::Vector2 corner : {engine::Vector2(0, 0), engine::Vector2(w, 0),
                                                         engine::Vector2(0, h), engine::Vector2(w, h)}) {
                        const std::optional<Vector3> seen = GroundAt(corner);
                        EXPECT_TRUE(seen && land.Holds(*seen))
                            << trace << ": the corner (" << corner.x << ", " << corner.y << ") shows no land";
                    }
                    const std::optional<Vector3> middle = GroundAt({w / 2, h / 2});
                    engine::RaycastHit hit;
                    EXPECT_TRUE(middle && engine::Physics::Raycast(*middle + Vector3(0, 50, 0), {0, -1, 0},
                                                                   100, ground, hit))
                        << trace << ": the middle of the screen shows no field";
                };
                controller->IntoBattle(stage);
                controller->GotoHome(LayoutOf(*stage).Base.TroopPosition);
                check(Position(), "at the start");
                // Down to the lowest height, then up to the highest, a few units a step; at each
                // height the camera may stand at any corner of its limits, and after zooming out
                // also where the widest limits (lowest height) let its x be.
                float widestLeft = controller->GetMapEdge().Left;
                float widestRight = controller->GetMapEdge().Right;
                for (int step = 0; step < 60; ++step) {
                    Pinch(step < 12 ? 40.0f : -40.0f);
                    const MapEdge& edge = controller->GetMapEdge();
                    widestLeft = std::min(widestLeft, edge.Left);
                    widestRight = std::max(widestRight, edge.Right);
                    const float y = Position().y;
                    const float right = std::max(edge.Left, edge.Right);  // a swipe stops at Left first
                    for (const float x : {edge.Left, right, widestLeft, widestRight}) {
                        for (const float z : {edge.Bottom, std::max(edge.Bottom, edge.Top)}) {
                            check({x, y, z}, "at its limits");
                        }
                    }
                }
                EXPECT_FLOAT_EQ(Position().y, 130) << Describe(*stage) << " never zoomed out fully";
            }
        }
        engine::SceneManager::UnloadSceneAsync(name);
        world.StepFrame(0.02);
    }
}

TEST_F(MapCameraTest, EveryStagePointCanBeBroughtIntoTheOpenViewAtTheStartHeight) {
    for (const StageInfo* stage : Stages()) {
        for (const Screen& screen : kScreens) {
            engine::Application::SetScreenSize(screen.width, screen.height);
            controller->IntoBattle(stage);
            const MapEdge& edge = controller->GetMapEdge();
            const float tilt =
                std::tan(30 * 3.14159265f / 180);  // the view's middle lies this far ahead per unit of height
            for (const StagePoint& point : PointsOf(*stage)) {
                const Vector3& p = point.position;
                // The camera slides as near as its limits let it to having the point in the middle.
                Place({std::clamp(p.x, edge.Left, edge.Right), 80,
                       std::clamp(p.z - 80 * tilt, edge.Bottom, edge.Top)});
                const Vector3 shown = engine::Camera::Main()->WorldToScreenPoint(p);
                // Off the screen's edges, above the troop panel and below the top bar.
                const bool open = shown.x > 0.05f * screen.width && shown.x < 0.95f * screen.width &&
                                  shown.y > 0.34f * screen.height && shown.y < 0.87f * screen.height;
                EXPECT_TRUE(open) << Describe(*stage) << " on a " << screen.what << ": " << point.what << " "
                                  << Where(p) << " shows at (" << shown.x << ", " << shown.y << ")";
            }
        }
    }
}

// Where a map is built to funnel its traffic: every path from a barrack point to the base
// crosses the line z = `lineZ` only within the given x ranges (the bridges, the pass and the
// mountain road, the gates).
struct Funnel {
    std::string scene;
    float lineZ;
    std::vector<std::pair<float, float>> openings;
};

TEST_F(MapsTest, BarrackPathsCrossTheBarriersOnlyAtTheirOpenings) {
    const std::vector<Funnel> funnels = {
        {"Map_Valley", 0, {{-18, -10}, {10, 18}}},
        {"Map_Ridge", 9, {{-6, 6}, {-26, -18}}},
        {"Map_Fortress", 43, {{-26, -18}, {-4, 4}, {18, 26}}},
    };
    for (const Funnel& funnel : funnels) {
        SCOPED_TRACE(funnel.scene);
        LoadGraph(funnel.scene);
        const StageInfo* stage = nullptr;
        for (const StageInfo* candidate : Stages()) {
            stage = candidate->Scene == funnel.scene ? candidate : stage;
        }
        ASSERT_NE(stage, nullptr);
        const AttachmentInfo& layout = LayoutOf(*stage);
        std::set<int> used;
        for (const Vector3& barrack : layout.BarrackPoints) {
            const PathPtr path = PathBetween(barrack, layout.Base.TroopPosition);
            ASSERT_TRUE(path && !path->error && !path->partial) << "from " << Where(barrack);
            const std::vector<float> crossings = CrossingsAt(*path, funnel.lineZ);
            ASSERT_FALSE(crossings.empty()) << "from " << Where(barrack);
            for (float x : crossings) {
                bool inside = false;
                for (size_t i = 0; i < funnel.openings.size(); ++i) {
                    if (funnel.openings[i].first <= x && x <= funnel.openings[i].second) {
                        inside = true;
                        used.insert(static_cast<int>(i));
                    }
                }
                EXPECT_TRUE(inside) << "the path from " << Where(barrack) << " crosses z = " << funnel.lineZ
                                    << " at x = " << x;
            }
        }
        EXPECT_EQ(used.size(), funnel.openings.size()) << "an opening no barrack point's path takes";
        // A solid barrier with one opening would pass the check above too; the row of points
        // along the barrier proves it is closed between the openings.
        for (float x = -40; x <= 40; x += 0.5f) {
            bool inOpening = false;
            for (const auto& [from, to] : funnel.openings) {
                inOpening = inOpening || (from - 1 <= x && x <= to + 1);
            }
            if (!inOpening) {
                EXPECT_FALSE(Navigation::CheckPointInNode({x, 0, funnel.lineZ})) << "walkable gap at x = " << x;
            }
        }
    }
}

// Walls stop sight; water, hedges and rocks do not.
struct SightLine {
    std::string scene;
    Vector3 from, to;
    bool blocked;
};

TEST_F(MapsTest, WallsBlockTheSightLinesTheDesignClosesAndWaterLeavesOpen) {
    const std::vector<SightLine> lines = {
        {"Map_Town", {-20, 1, 30}, {0, 1, 30}, true},     // houses between the west and middle streets
        {"Map_Town", {20, 1, -25}, {0, 1, -25}, true},    // and between the middle and east streets
        {"Map_Town", {0, 1, -34}, {0, 1, 48}, false},     // down the middle street, past the barricade
        {"Map_Town", {-28, 1, 0}, {28, 1, 0}, false},     // along the cross street through the square
        {"Map_Valley", {-5, 1, -8}, {-5, 1, 8}, false},   // across the river
        {"Map_Valley", {-20, 1, 30}, {-30, 1, 30}, true},  // into the west slope
        {"Map_Ridge", {0, 1, -2}, {15, 1, 20}, true},     // over the ridge
        {"Map_Ridge", {0, 1, -2}, {0, 1, 20}, false},     // through the pass
        {"Map_Fortress", {-10, 1, 30}, {-10, 1, 60}, true},  // through the fortress wall
        {"Map_Fortress", {0, 1, 30}, {0, 1, 52}, false},  // through the middle gate
        {"Map_Plains", {0, 1, -42}, {0, 1, 50}, false},   // up the centre lane
    };
    const engine::LayerMask walls = engine::Layers::MaskOf({GameController::WallLayerName});
    std::string loaded;
    for (const SightLine& line : lines) {
        if (line.scene != loaded) {
            if (!loaded.empty()) {
                engine::SceneManager::UnloadSceneAsync(loaded);
                world.StepFrame(0.02);
            }
            ASSERT_NE(LoadScene(line.scene), nullptr) << line.scene;
            loaded = line.scene;
        }
        engine::RaycastHit hit;
        const bool blocked =
            engine::Physics::Raycast(line.from, line.to - line.from, glm::distance(line.from, line.to), walls, hit);
        EXPECT_EQ(blocked, line.blocked) << line.scene << ": sight from " << Where(line.from) << " to "
                                         << Where(line.to) << (blocked ? " meets " + hit.Object()->Name() : "");
    }
}

TEST_F(MapsTest, PlainsHaveNoChokepoints) {
    // The teaching map: every barrack point reaches the base almost in a straight line.
    LoadGraph("Map_Plains");
    for (const StageInfo* stage : Stages()) {
        if (stage->Scene != "Map_Plains") {
            continue;
        }
        const AttachmentInfo& layout = LayoutOf(*stage);
        for (const Vector3& barrack : layout.BarrackPoints) {
            const PathPtr path = PathBetween(barrack, layout.Base.TroopPosition);
            ASSERT_TRUE(path && !path->error);
            EXPECT_LT(path->Length(), 1.05f * glm::distance(barrack, layout.Base.TroopPosition))
                << Describe(*stage) << ": detour from " << Where(barrack);
        }
    }
}

}  // namespace
