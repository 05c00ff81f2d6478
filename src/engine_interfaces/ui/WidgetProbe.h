#pragma once
// Finds widgets by path and presses or reads them, as a player would see them: for headless
// end-to-end tests and for the input layer.
//
// A path is '/'-separated object names from a root object ("Canvas/RunningPanel/HUD/Funds"). The
// root is looked up in the active scene, then the main scene, then the objects kept across
// scene loads. Every call that fails says why in its message (no object at the path, no such
// widget on it, hidden, not interactable).

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

struct ProbeResult {
    bool ok = false;
    std::string message;  ///< why it failed; empty on success
    explicit operator bool() const { return ok; }
};

class WidgetProbe {
public:
    /// The object at `path`, shown or hidden, or null.
    static GameObject* Find(std::string_view path);
    /// Presses the Button at `path` (Button::Click): it must be shown and interactable.
    static ProbeResult Click(std::string_view path);
    /// True when the object at `path` is active in the hierarchy; none when there is no object.
    static std::optional<bool> IsShown(std::string_view path);
    /// The shown text (tags taken out) of the Text at `path`; none when there is none.
    static std::optional<std::string> ReadText(std::string_view path);
    /// The fill amount of the Image at `path`; none when there is none.
    static std::optional<float> ReadFill(std::string_view path);
    /// The size of the ScrollBar at `path`; none when there is none.
    static std::optional<float> ReadBarSize(std::string_view path);
    /// The resource path of the sprite of the Image at `path`: "" for an image without a
    /// sprite, none when there is no image.
    static std::optional<std::string> ReadSpritePath(std::string_view path);
    /// The material name of the Image at `path`: "" without a material, none without an image.
    static std::optional<std::string> ReadMaterialName(std::string_view path);
};

}  // namespace engine
