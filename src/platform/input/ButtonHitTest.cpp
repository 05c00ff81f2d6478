#include "platform/input/ButtonHitTest.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/core/World.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

std::vector<Canvas*> CanvasesInDrawingOrder(World& world) {
    std::vector<const Scene*> scenes{&world.MainScene()};
    if (world.ActiveScene() && world.ActiveScene() != &world.MainScene()) {
        scenes.push_back(world.ActiveScene());
    }
    scenes.push_back(&world.PersistentScene());
    std::vector<Canvas*> canvases;
    for (const Scene* scene : scenes) {
        for (const auto& root : scene->Roots()) {
            for (Canvas* canvas : root->GetComponentsInChildren<Canvas>()) {
                if (canvas->Enabled()) {
                    canvases.push_back(canvas);
                }
            }
        }
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->Order() < b->Order(); });
    return canvases;
}

bool IsHit(const GameObject& object, const Vector2& screen) {
    const Button* button = object.GetComponent<Button>();
    if (!button || !button->Enabled()) {
        return false;
    }
    const LayoutRect* rect = object.GetComponent<LayoutRect>();
    return rect && rect->ScreenRect().Contains(screen);
}

// Depth first in drawing order; a nested canvas is drawn as a canvas of its own, so its
// widgets are left to it.
void FindLastHit(GameObject& object, const Vector2& screen, bool isCanvasRoot, Button*& found) {
    if (!object.ActiveInHierarchy() || (!isCanvasRoot && object.GetComponent<Canvas>())) {
        return;
    }
    if (IsHit(object, screen)) {
        found = object.GetComponent<Button>();
    }
    for (const auto& child : object.Children()) {
        FindLastHit(*child, screen, false, found);
    }
}

}  // namespace

Button* FindButtonAt(const Vector2& screen) {
    World* world = World::CurrentOrNull();
    if (!world) {
        return nullptr;
    }
    Button* found = nullptr;
    for (Canvas* canvas : CanvasesInDrawingOrder(*world)) {
        FindLastHit(canvas->Owner(), screen, true, found);
    }
    return found;
}

}  // namespace engine
