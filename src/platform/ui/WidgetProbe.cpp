/*
 * Lets a caller inspect and click widgets by a slash-separated path such as "UI/Menu/Play". Find
 * resolves the path against the current world's scenes, and the other methods build on it, the
 * component readers through FindWidget. Nothing is cached, so each call sees the hierarchy as it
 * is at that moment. A failed lookup comes back as a null, an empty optional or a ProbeResult with
 * a reason.
 */
#include "engine_interfaces/ui/WidgetProbe.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Material.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Image.h"
#include "engine_interfaces/ui/ScrollBar.h"
#include "engine_interfaces/ui/Text.h"
#include "platform/core/World.h"

namespace engine {
namespace {

// Root names may repeat. If the first root with the name lacks the rest of the path, the search
// goes on to the next one instead of giving up.
GameObject* FindInScene(const Scene* scene, std::string_view rootName, std::string_view rest) {
    if (!scene) {
        return nullptr;
    }
    for (const auto& root : scene->Roots()) {
        if (root->Name() != rootName) {
            continue;
        }
        if (GameObject* found = rest.empty() ? root.get() : root->FindByPath(rest)) {
            return found;
        }
    }
    return nullptr;
}

// Null stands for both a missing object and an object without the component.
template <class Widget>
Widget* FindWidget(std::string_view path) {
    GameObject* object = WidgetProbe::Find(path);
    return object ? object->GetComponent<Widget>() : nullptr;
}

}  // namespace

GameObject* WidgetProbe::Find(std::string_view path) {
    World* world = World::CurrentOrNull();
    if (!world || path.empty()) {
        return nullptr;
    }
    // "UI/Menu/Play" splits into "UI" and "Menu/Play". Without a slash the whole path is the root
    // name and the rest is empty, which selects the root itself.
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // The order sets precedence: a match in the active scene hides one at the same path in the
    // other two. The active scene is passed as a pointer that may be null, which FindInScene
    // checks.
    for (const Scene* scene : {world->ActiveScene(), &world->MainScene(), &world->PersistentScene()}) {
        if (GameObject* found = FindInScene(scene, rootName, rest)) {
            return found;
        }
    }
    return nullptr;
}

// The checks run from existence to interactability and the first that fails gives the reason, so a
// hidden button is reported as hidden even if it is not interactable either.
ProbeResult WidgetProbe::Click(std::string_view path) {
    // An owned string is needed to build the messages, as a string_view cannot be added to a
    // literal.
    const std::string where(path);
    GameObject* object = Find(path);
    if (!object) {
        return {false, "no object at " + where};
    }
    Button* button = object->GetComponent<Button>();
    if (!button) {
        return {false, where + " has no Button"};
    }
    if (!object->ActiveInHierarchy()) {
        return {false, where + " is hidden"};
    }
    if (!button->CanClick()) {
        return {false, where + " is not interactable"};
    }
    button->Click();
    return {true, ""};
}

// Empty means there is no such object; false means it exists but is not active in the hierarchy.
std::optional<bool> WidgetProbe::IsShown(std::string_view path) {
    const GameObject* object = Find(path);
    return object ? std::optional<bool>(object->ActiveInHierarchy()) : std::nullopt;
}

std::optional<std::string> WidgetProbe::ReadText(std::string_view path) {
    const Text* text = FindWidget<Text>(path);
    return text ? std::optional<std::string>(text->PlainText()) : std::nullopt;
}

std::optional<float> WidgetProbe::ReadFill(std::string_view path) {
    const Image* image = FindWidget<Image>(path);
    return image ? std::optional<float>(image->FillAmount()) : std::nullopt;
}

std::optional<float> WidgetProbe::ReadBarSize(std::string_view path) {
    const ScrollBar* bar = FindWidget<ScrollBar>(path);
    return bar ? std::optional<float>(bar->Size()) : std::nullopt;
}

std::optional<std::string> WidgetProbe::ReadSpritePath(std::string_view path) {
    const Image* image = FindWidget<Image>(path);
    if (!image) {
        return std::nullopt;
    }
    // An Image without a sprite gives an empty string, which keeps it distinct from the nullopt of
    // a missing Image.
    return image->GetSprite() ? image->GetSprite()->Path() : std::string();
}

std::optional<std::string> WidgetProbe::ReadMaterialName(std::string_view path) {
    const Image* image = FindWidget<Image>(path);
    if (!image) {
        return std::nullopt;
    }
    return image->GetMaterial() ? image->GetMaterial()->Name() : std::string();
}

}  // namespace engine
