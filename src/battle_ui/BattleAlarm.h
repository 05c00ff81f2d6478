#pragma once
// The HUD's warnings: when the base takes damage or a held fort starts to be lost, a red glow
// flashes along the screen's edges and a floating tip names what is happening, at most once
// every kInterval seconds of battle time for each of the two, so steady fire does not flood
// the screen.
//
// Widget: "RunningPanel/EdgeFlash" (an Image stretched over the screen, hidden until a flash),
// found under the canvas object given to Find.

#include "battle_ui/AlertThrottle.h"

#include <string>

namespace engine {
class GameObject;
class Image;
}  // namespace engine

class BattleAlarm {
public:
    /// [s of battle time] shortest time between two warnings of one kind.
    static constexpr double kInterval = 5;
    static inline const std::string BaseAttackedTip = "基地遭到攻击";
    static inline const std::string FortLosingTip = "据点正在失守";

    void Find(const engine::GameObject& root);
    /// A new battle: the next warning of each kind goes through at once.
    void Reset();
    /// The base lost hit points at battle time `now` [s].
    void BaseHit(double now);
    /// A held fort began to be lost at battle time `now` [s].
    void FortLosing(double now);

    /// The flash image, for tests; null when the scene has none.
    engine::Image* EdgeFlash() const { return _edgeFlash; }

private:
    void _warn(const std::string& tip);

    engine::Image* _edgeFlash = nullptr;
    AlertThrottle _base{kInterval};
    AlertThrottle _fort{kInterval};
};
