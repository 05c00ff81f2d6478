/*
 * Replaces the bare shell and HUD roots left by the base fixture with the shipped canvas, then
 * reaches its widgets by path. The constructor depends on its order: tables and sprites are in
 * place first, the bare roots go next, and the canvas is built last. The helpers start from
 * UIController::One through Widget(), so a wrong path fails the test there and the helper falls
 * back to an empty or false answer instead of using a null pointer.
 */
#include "battle_ui/ScreensFixture.h"

#include "engine_interfaces/Material.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/Templates.h"
#include "platform/TempDirectory.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace battle_ui_test {

namespace {

const std::filesystem::path kShippedAssets = ARMORFRONT_SOURCE_ASSETS;

/// The interface sprites and the destination marker, added to the fixture's asset root once.
void AddScreenAssets() {
    // Initialising a static runs the copy once per process, so later fixtures skip it. Overwriting
    // lets the copy succeed over files that are already in the root.
    static const bool added = [] {
        const std::filesystem::path root = battle_test::FixtureAssetRoot();
        std::filesystem::create_directories(root / "Prefabs/Running/UI");
        for (const auto& file : std::filesystem::directory_iterator(kShippedAssets / "Prefabs/Running/UI")) {
            std::filesystem::copy_file(file.path(), root / "Prefabs/Running/UI" / file.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::create_directories(root / "Prefabs/Running/Effects");
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        std::ofstream(root / "Prefabs/Running/Effects/FXN_UI_ClickStay_01.prefab.json")
            << R"({"name": "FXN_UI_ClickStay_01"})";
        return true;
    }();
    (void)added;
}

void DestroyRoot(const char* name) {
    // Only the first root of that name goes, and a name that is not found is passed over.
    // Returning right after the destroy avoids walking on through a list that may just have
    // changed.
    for (const auto& root : engine::SceneManager::ActiveScene()->Roots()) {
        if (root->Name() == name) {
            engine::GameObject::DestroyNow(root.get());
            return;
        }
    }
}

/// The canvas node of the shipped main scene, built into the active scene.
void BuildCanvas() {
    auto scene = std::make_shared<const engine::Template>(
        "Scenes/Main", nlohmann::json::parse(testing_support::ReadFile(kShippedAssets / "Scenes/Main.scene.json")));
    for (const auto& node : scene->Root()["objects"]) {
        if (node["name"] == "UIController") {
            // ASSERT_NE and FAIL leave only this function, so the constructor still runs on after
            // a failure here.
            ASSERT_NE(engine::Templates::InstantiateNode(scene, node, nullptr), nullptr);
            return;
        }
    }
    FAIL() << "the main scene has no UIController";
}

}  // namespace

ScreensFixture::ScreensFixture() {
    // The troop list draws from the listed troops, as the table loader files them.
    InfoManager& tables = Tables();
    // The dictionary is given the address of each record, so AllTroopDic has to keep its items in
    // place while the battle uses them.
    for (const auto& entry : tables.AllTroopDic) {
        if (entry.Item.BID != 100) {
            tables.TroopDic.TryAdd(entry.Key, &entry.Item);
        }
    }
    AddScreenAssets();
    engine::Sprite::ClearCache();
    for (const char* bare : {"UIController", "BattleUIController", "TroopListController"}) {
        DestroyRoot(bare);
    }
    BuildCanvas();
}

engine::GameObject* ScreensFixture::Widget(std::string_view path) {
    engine::GameObject* object = UIController::One ? UIController::One->Owner().FindByPath(path) : nullptr;
    EXPECT_NE(object, nullptr) << "no widget " << path;
    return object;
}

std::string ScreensFixture::TextOf(std::string_view path) {
    auto* text = Widget<engine::Text>(path);
    return text ? text->GetText() : "";
}

bool ScreensFixture::Shown(std::string_view path) {
    engine::GameObject* object = Widget(path);
    return object && object->ActiveInHierarchy();
}

void ScreensFixture::Click(std::string_view path) {
    auto* button = Widget<engine::Button>(path);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Click()) << path << " could not be pressed";
}

std::string ScreensFixture::SpriteOf(std::string_view path) {
    auto* image = Widget<engine::Image>(path);
    // A missing image and an image without a sprite both give "", but only the first fails the
    // test.
    return image && image->GetSprite() ? image->GetSprite()->Path() : "";
}

bool ScreensFixture::Grey(std::string_view path) {
    auto* image = Widget<engine::Image>(path);
    return image && image->GetMaterial() &&
           image->GetMaterial()->Name() == engine::MaterialLibrary::kImageGrey;
}

std::string UiSprite(std::string_view name) { return "Prefabs/Running/UI/" + std::string(name); }

}  // namespace battle_ui_test
