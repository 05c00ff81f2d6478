/*
 * Makes and removes line objects for callers that have no object of their own, and holds the
 * camera that lines face in the LineDrawSystem.
 */
#include "engine_interfaces/Lines.h"

#include "engine_interfaces/Templates.h"
#include "platform/core/SystemHost.h"
#include "platform/lines/LineDrawSystem.h"

namespace engine {
namespace {

using Host = SystemHost<LineDrawSystem>;

}  // namespace

LineRenderer* Lines::Create(std::string name, std::vector<Vector3> points, float width, LineJoins joins,
                            GameObject* drawTransform) {
    GameObject* object = GameObject::Create(std::move(name), drawTransform);
    auto* line = object->AddComponent<LineRenderer>();
    line->SetPoints(std::move(points));
    // A width of 0 or less is logged by SetWidth and leaves the line at its default width.
    line->SetWidth(width);
    line->SetJoins(joins);
    return line;
}

void Lines::Destroy(Handle<LineRenderer>& line) {
    if (LineRenderer* renderer = line.Get()) {
        // Hidden now, freed with the frame's sweep: the caller may be inside an update pass.
        renderer->Owner().SetActive(false);
        GameObject::Destroy(&renderer->Owner());
    }
    // Also reached when the line was already gone, so the caller's handle ends up empty either
    // way.
    line.Reset();
}

void Lines::SetCamera3D(GameObject* camera) {
    Host::Get().Camera() = Handle<GameObject>(camera);
}

GameObject* Lines::Camera3D() {
    // Asking for the camera doesn't create the system; before anything has made it, the answer is
    // null.
    LineDrawSystem* system = Host::Find();
    return system ? system->Camera().Get() : nullptr;
}

void RegisterLineComponents() {
    ComponentRegistry::Register<LineRenderer>("LineRenderer");
}

}  // namespace engine
