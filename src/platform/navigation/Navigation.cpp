/*
 * Forwards the public navigation calls to the single NavigationService and adds point and circle
 * queries on top of its graph. LoadGraph chains the three loading steps. The queries fetch the
 * graph anew at each call, so they answer from whatever is loaded at that moment. The circle test
 * builds on the point test, which in turn combines NearestNode and NodeContains.
 */
#include "engine_interfaces/Navigation.h"

#include "engine_interfaces/NavObstacle.h"
#include "engine_interfaces/Templates.h"
#include "platform/navigation/NavigationService.h"

#include <cmath>

namespace engine {

NavigationStatus Navigation::SnapToScene(const std::string& sceneName) {
    return NavigationService::Instance().SnapToScene(sceneName);
}

NavigationStatus Navigation::LoadCachedData(const std::string& graphPath) {
    return NavigationService::Instance().LoadCachedData(graphPath);
}

NavigationStatus Navigation::BuildFromCachedData() { return NavigationService::Instance().BuildFromCachedData(); }

// Stops at the first step that fails and returns its status. A graph loaded earlier survives a
// failure, because the service drops it only once the new one has been created.
NavigationStatus Navigation::LoadGraph(const std::string& sceneName) {
    NavigationStatus status = SnapToScene(sceneName);
    if (status) {
        status = LoadCachedData("Graphs/" + sceneName);
    }
    if (status) {
        status = BuildFromCachedData();
    }
    return status;
}

void Navigation::Unload() { NavigationService::Instance().Unload(); }

bool Navigation::IsLoaded() { return NavigationService::Instance().Graph() != nullptr; }

std::string Navigation::LoadedScene() { return NavigationService::Instance().LoadedScene(); }

NavNode Navigation::NearestNode(const Vector3& point, const Vector3& searchHalfExtents) {
    const NavGraph* graph = NavigationService::Instance().Graph();
    NavNode node;
    if (graph) {
        node.id = graph->NearestPolygon(point, searchHalfExtents, node.closestPoint);
    }
    return node;
}

bool Navigation::NodeContains(const NavNode& node, const Vector3& point) {
    const NavGraph* graph = NavigationService::Instance().Graph();
    return graph && node.IsValid() && graph->PolygonContains(static_cast<dtPolyRef>(node.id), point);
}

bool Navigation::CheckPointInNode(const Vector3& point) {
    const NavNode node = NearestNode(point, DefaultSearchExtents());
    // The nearest polygon may merely lie within the search box, so the point is tested against the
    // polygon itself too.
    return node.IsValid() && NodeContains(node, point);
}

bool Navigation::CheckCircleInNode(const Vector3& center, float radius) {
    // Negating the comparison refuses NaN along with negative radii.
    if (!(radius >= 0) || !std::isfinite(radius)) {
        return false;
    }
    const float d = std::sqrt(radius);
    const Vector3 points[] = {
        center,
        center + Vector3(radius, 0, 0), center - Vector3(radius, 0, 0),
        center + Vector3(0, 0, radius), center - Vector3(0, 0, radius),
        center + Vector3(d, 0, d),      center + Vector3(d, 0, -d),
        center + Vector3(-d, 0, d),     center + Vector3(-d, 0, -d),
    };
    // Each point looks up its own polygon, so a circle spanning several polygons can pass.
    for (const Vector3& point : points) {
        if (!CheckPointInNode(point)) {
            return false;
        }
    }
    return true;
}

void RegisterNavigationComponents() {
    ComponentRegistry::Register<PathRequester>("PathRequester");
    ComponentRegistry::Register<PathFollower>("PathFollower");
    ComponentRegistry::Register<LocalAvoidance>("LocalAvoidance");
    ComponentRegistry::Register<NavObstacle>("NavObstacle");
}

}  // namespace engine
