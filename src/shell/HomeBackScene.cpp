#include "shell/HomeBackScene.h"

#include "engine_interfaces/Scene.h"
#include "shell/PropertyReader.h"

void HomeBackScene::Load(const nlohmann::json& properties) {
    PropertyReader(properties, "HomeBackScene").Read("scene", _sceneName);
}

void HomeBackScene::OnEnable() {
    // A scene that fails to build is logged by the loader and stays loaded, empty, so the
    // unload when the panel hides is owed all the same.
    engine::SceneManager::LoadSceneAdditive(_sceneName);
}

void HomeBackScene::OnDisable() {
    engine::SceneManager::UnloadSceneAsync(_sceneName);
}
