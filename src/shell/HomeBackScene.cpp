#include "shell/HomeBackScene.h"

#include "engine_interfaces/Scene.h"
#include "shell/PropertyReader.h"

void HomeBackScene::Load(const nlohmann::json& properties) {
    PropertyReader(properties, "HomeBackScene").Read("scene", _sceneName);
}

void HomeBackScene::OnEnable() {
    if (_loaded) {
        return;
    }
    // A scene that fails to build is logged by the loader and stays loaded empty, so the
    // unload below is still owed.
    engine::SceneManager::LoadSceneAdditive(_sceneName);
    _loaded = true;
}

void HomeBackScene::OnDisable() {
    if (!_loaded) {
        return;
    }
    engine::SceneManager::UnloadSceneAsync(_sceneName);
    _loaded = false;
}
