#pragma once
// The 3D scene behind the home screen: the player's base, seen through the home camera
// (SceneCameraView) that the player pans, zooms and glides over it.
//
// Sits on the home panel. The scene is built when the panel is shown, in that very frame, so
// the panel never opens over an empty view; it is unloaded (at the start of the next frame)
// when the panel is hidden, so nothing of it stays behind in a battle: no colliders among the
// map's, no camera, no gesture handlers. The scene's own camera is a main camera of a higher
// depth than the battle camera, so it is the view while the scene stands.
//
// Template entry: { "type": "HomeBackScene", "scene": "Home" } (the name under "Scenes/").

#include "engine_interfaces/Component.h"
#include "game_flow/AssetPaths.h"

#include <string>

class HomeBackScene : public engine::Component {
public:
    void Load(const nlohmann::json& properties) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string _sceneName = AssetPaths::HomeScene;  ///< AssetPaths::MapScenes + the name is its file
};
