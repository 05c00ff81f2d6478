#pragma once
// A widget that swallows touches: a shown TouchBlocker takes every touch inside its rectangle
// that no button or scroll view drawn over it takes. Such a touch presses nothing, makes no
// gesture and turns no wheel, so nothing drawn before the blocker (buttons, strips, the
// battlefield) sees it. A modal dialog puts one over the whole screen, under its own buttons.
//
// Template entry: { "type": "TouchBlocker" }   (no properties)

#include "engine_interfaces/Component.h"

namespace engine {

class TouchBlocker final : public Component {};

}  // namespace engine
