// The shown canvases come from the list of live canvases, not from a walk of the scenes: these
// cases check the walking order it must give, and that canvases made, destroyed, shown, hidden,
// enabled or disabled after the first look are seen at the next.
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Canvas;
using engine::GameObject;

namespace {

Canvas* AddCanvas(const std::string& name, GameObject* parent, int order = 0) {
    Canvas* canvas = GameObject::Create(name, parent)->AddComponent<Canvas>();
    canvas->SetOrder(order);
    return canvas;
}

std::vector<std::string> Names(const std::vector<Canvas*>& canvases) {
    std::vector<std::string> names;
    for (const Canvas* canvas : canvases) {
        names.push_back(canvas->Owner().Name());
    }
    return names;
}

// Main scene: roots Front (order 0; a holder under it carries the nested canvas Inner), Back
// (order -1), Off (disabled) and Hidden (inactive). Kept: the persistent scene's canvas.
struct Scenes {
    engine::World world;
    Canvas* front = AddCanvas("Front", nullptr);
    Canvas* inner = AddCanvas("Inner", GameObject::Create("Holder", &front->Owner()));
    Canvas* back = AddCanvas("Back", nullptr, -1);
    Canvas* off = AddCanvas("Off", nullptr);
    Canvas* hidden = AddCanvas("Hidden", nullptr);
    Canvas* kept = AddCanvas("Kept", nullptr);

    Scenes() {
        off->SetEnabled(false);
        hidden->Owner().SetActive(false);
        engine::SceneManager::DontDestroyOnLoad(&kept->Owner());
    }
    std::vector<std::string> Shown() {
        return Names(engine::ShownCanvases({&world.MainScene(), &world.PersistentScene()}));
    }
};

TEST(CanvasRegistry, CanvasesComeByOrderThenAsAWalkOfTheScenesMeetsThem) {
    Scenes scenes;
    EXPECT_EQ(scenes.Shown(), (std::vector<std::string>{"Back", "Front", "Inner", "Kept"}));
    EXPECT_EQ(Names(engine::ShownCanvases({&scenes.world.PersistentScene(), &scenes.world.MainScene()})),
              (std::vector<std::string>{"Back", "Kept", "Front", "Inner"}));

    // An object's own canvas comes before its children's, at any index among its components.
    GameObject* both = GameObject::Create("Both");
    both->AddComponent<engine::LayoutRect>();
    both->AddComponent<Canvas>();
    AddCanvas("BothChild", both);
    EXPECT_EQ(scenes.Shown(),
              (std::vector<std::string>{"Back", "Front", "Inner", "Both", "BothChild", "Kept"}));
    scenes.back->SetOrder(1);
    EXPECT_EQ(scenes.Shown(),
              (std::vector<std::string>{"Front", "Inner", "Both", "BothChild", "Kept", "Back"}));
}

TEST(CanvasRegistry, CanvasesMadeGoneShownOrEnabledLaterAreSeenAtTheNextLook) {
    Scenes scenes;
    ASSERT_EQ(scenes.Shown().size(), 4u);
    AddCanvas("Late", nullptr);
    scenes.off->SetEnabled(true);
    scenes.hidden->Owner().SetActive(true);
    EXPECT_EQ(scenes.Shown(),
              (std::vector<std::string>{"Back", "Front", "Inner", "Off", "Hidden", "Late", "Kept"}));

    GameObject::DestroyNow(&scenes.front->Owner());  // Inner goes with it
    scenes.back->SetEnabled(false);
    EXPECT_EQ(scenes.Shown(), (std::vector<std::string>{"Off", "Hidden", "Late", "Kept"}));
    GameObject::Create("AfterTheGone")->AddComponent<Canvas>();
    EXPECT_EQ(scenes.Shown(), (std::vector<std::string>{"Off", "Hidden", "Late", "AfterTheGone", "Kept"}));
}

}  // namespace
