#include "platform/input/ButtonHitTest.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "engine_interfaces/ui/ScrollView.h"
#include "engine_interfaces/ui/TouchBlocker.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasRegistry.h"

#include <vector>

namespace engine {
namespace {

std::vector<Canvas*> CanvasesInDrawingOrder(World& world) {
    std::vector<const Scene*> scenes{&world.MainScene()};
    if (world.ActiveScene() && world.ActiveScene() != &world.MainScene()) {
        scenes.push_back(world.ActiveScene());
    }
    scenes.push_back(&world.PersistentScene());
    return ShownCanvases(scenes);
}

bool Contains(const GameObject& object, const Vector2& screen) {
    const LayoutRect* rect = object.GetComponent<LayoutRect>();
    return rect && rect->ScreenRect().Contains(screen);
}

template <class Widget>
Widget* EnabledWidget(const GameObject& object) {
    Widget* widget = object.GetComponent<Widget>();
    return widget && widget->Enabled() ? widget : nullptr;
}

// Depth first in drawing order; a nested canvas is drawn as a canvas of its own, so its
// widgets are left to it. `view` is the scroll view the object lies in, or null.
void FindLastHit(GameObject& object, const Vector2& screen, bool isCanvasRoot, ScrollView* view,
                 TouchTarget& found) {
    if (!object.ActiveInHierarchy() || (!isCanvasRoot && object.GetComponent<Canvas>())) {
        return;
    }
    if (ScrollView* own = EnabledWidget<ScrollView>(object)) {
        if (!Contains(object, screen)) {
            return;  // its content shows only through it
        }
        view = own;
        found = {nullptr, own, false};  // drawn over whatever was hit before
    }
    if (EnabledWidget<TouchBlocker>(object) && Contains(object, screen)) {
        found = {nullptr, nullptr, true};
    }
    if (Button* button = EnabledWidget<Button>(object); button && Contains(object, screen)) {
        found = {button, view, false};
    }
    for (const auto& child : object.Children()) {
        FindLastHit(*child, screen, false, view, found);
    }
}

}  // namespace

TouchTarget FindTouchTargetAt(const Vector2& screen) {
    World* world = World::CurrentOrNull();
    if (!world) {
        return {};
    }
    TouchTarget found;
    for (Canvas* canvas : CanvasesInDrawingOrder(*world)) {
        FindLastHit(canvas->Owner(), screen, true, nullptr, found);
    }
    return found;
}

Button* FindButtonAt(const Vector2& screen) {
    return FindTouchTargetAt(screen).button;
}

}  // namespace engine
