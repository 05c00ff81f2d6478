#include "platform/ui/CanvasRegistry.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/ui/Canvas.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

namespace engine {
namespace {

// Never destroyed: a canvas of a world held by a static may go after static destruction.
std::vector<Canvas*>& Listed() {
    static auto* canvases = new std::vector<Canvas*>();
    return *canvases;
}

template <class List, class T>
size_t IndexOf(const List& list, const T* element) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [element](const auto& entry) { return entry.get() == element; });
    return static_cast<size_t>(found - list.begin());
}

// Where a depth-first walk of `scene` meets `canvas`, as a key that sorts in walking order:
// the root's index, 1 + the child index of each object below it, then 0 and the canvas's index
// among its object's components (so an object's components sort before its children). Empty
// when the canvas's root is not one of `scene`'s roots.
std::vector<size_t> PlaceInScene(const Canvas& canvas, const Scene& scene) {
    const GameObject& owner = canvas.Owner();
    std::vector<size_t> place{IndexOf(owner.Components(), &canvas), 0};  // leaf first, reversed below
    const GameObject* node = &owner;
    for (; node->Parent(); node = node->Parent()) {
        place.push_back(1 + IndexOf(node->Parent()->Children(), node));
    }
    const size_t root = IndexOf(scene.Roots(), node);
    if (root == scene.Roots().size()) {
        return {};
    }
    place.push_back(root);
    std::reverse(place.begin(), place.end());
    return place;
}

}  // namespace

void ListCanvas(Canvas& canvas) {
    Listed().push_back(&canvas);
}

void UnlistCanvas(const Canvas& canvas) {
    std::vector<Canvas*>& listed = Listed();
    listed.erase(std::find(listed.begin(), listed.end(), &canvas));
}

std::vector<Canvas*> ShownCanvases(const std::vector<const Scene*>& scenes) {
    struct Found {
        Canvas* canvas;
        size_t scene;
        std::vector<size_t> place;
    };
    std::vector<Found> found;
    for (size_t rank = 0; rank < scenes.size(); ++rank) {
        for (Canvas* canvas : Listed()) {
            if (!canvas->IsActiveAndEnabled()) {
                continue;
            }
            if (std::vector<size_t> place = PlaceInScene(*canvas, *scenes[rank]); !place.empty()) {
                found.push_back({canvas, rank, std::move(place)});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const int orderA = a.canvas->Order();
        const int orderB = b.canvas->Order();
        return std::tie(orderA, a.scene, a.place) < std::tie(orderB, b.scene, b.place);
    });
    std::vector<Canvas*> canvases;
    canvases.reserve(found.size());
    for (const Found& entry : found) {
        canvases.push_back(entry.canvas);
    }
    return canvases;
}

}  // namespace engine
