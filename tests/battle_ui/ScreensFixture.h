#pragma once
// A fixture battle (tests/support/BattleFixture.h) shown on the real screens: the bare shell
// and HUD objects of the battle fixture are replaced by the canvas of the shipped main scene,
// with its panels, HUD, troop list, story box, result panel and tip template, and the shipped
// interface sprites are copied into the fixture's asset root. The screen is the headless
// default, 1080 x 1920 (a phone).

#include "support/BattleFixture.h"

#include "engine_interfaces/UI.h"

#include <string>
#include <string_view>

namespace battle_ui_test {

class ScreensFixture : public battle_test::BattleFixture {
protected:
    ScreensFixture();

    /// The widget object at `path` under the canvas ("RunningPanel/TroopPanel"); fails the test
    /// and returns null when there is none.
    static engine::GameObject* Widget(std::string_view path);
    template <class T>
    static T* Widget(std::string_view path) {
        engine::GameObject* object = Widget(path);
        T* widget = object ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(widget, nullptr) << path;
        return widget;
    }
    /// The text as set (colour tags included) of the Text at `path`.
    static std::string TextOf(std::string_view path);
    /// Active in the hierarchy.
    static bool Shown(std::string_view path);
    /// Presses the Button at `path` as a player would (it must be shown and interactable).
    static void Click(std::string_view path);
    /// The resource path of the sprite of the Image at `path` ("" without a sprite).
    static std::string SpriteOf(std::string_view path);
    /// True when the Image at `path` draws with the grey material.
    static bool Grey(std::string_view path);
};

/// "Prefabs/Running/UI/" + name.
std::string UiSprite(std::string_view name);

}  // namespace battle_ui_test
