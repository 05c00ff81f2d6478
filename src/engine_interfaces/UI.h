#pragma once
// User-interface widgets: the data side of the screens (what is shown where, in what colour, and
// what a press does). A drawing backend draws them; headless tests read and press them.
//
// A widget tree hangs under a Canvas (the whole screen, scaled by a CanvasScaler); each widget
// object has a LayoutRect and one of Text, Image, Button, ScrollBar, ScrollView, GridLayout or
// TouchBlocker. Trees come from templates (Templates.h); each widget's header documents its
// template entry. Shared materials by name (the grey look of disabled buttons) come from
// MaterialLibrary.

#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Canvas.h"
#include "engine_interfaces/ui/CanvasScaler.h"
#include "engine_interfaces/ui/ColorTags.h"
#include "engine_interfaces/ui/GridLayout.h"
#include "engine_interfaces/ui/Image.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "engine_interfaces/ui/MaterialLibrary.h"
#include "engine_interfaces/ui/ScreenPlacement.h"
#include "engine_interfaces/ui/ScrollBar.h"
#include "engine_interfaces/ui/ScrollView.h"
#include "engine_interfaces/ui/Sprite.h"
#include "engine_interfaces/ui/Text.h"
#include "engine_interfaces/ui/TouchBlocker.h"
#include "engine_interfaces/ui/WidgetProbe.h"

namespace engine {

/// Registers the widget components for templates under their class names: "LayoutRect",
/// "Canvas", "CanvasScaler", "Text", "Image", "Button", "ScrollBar", "GridLayout",
/// "ScrollView", "TouchBlocker".
void RegisterUIComponents();

}  // namespace engine
