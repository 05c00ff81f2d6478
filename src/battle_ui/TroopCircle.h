#pragma once
// A flat circle under a unit (selection, range or chosen target); its local x and y scale give
// its radius. Run() makes it spin at 50 degrees per second and pulse to 1.4 and back every
// 0.8 s; Hide() stops every tween on it.

#include "engine_interfaces/Component.h"

class TroopCircle : public engine::Component {
public:
    /// [world units] local scale (range, range, 1).
    void SetRange(float range);
    void Show();
    /// Stops every tween on the object (without completing them) and hides it.
    void Hide();
    /// Starts the endless spin and pulse, on top of any still running.
    void Run();
};
