/*
 * Gives widgets a lookup of the LayoutRect on their own object, made anew at each call, and a
 * shared reader for their "color" property.
 */
#include "engine_interfaces/ui/Graphic.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/LayoutRect.h"
#include "platform/ui/WidgetJson.h"

namespace engine {

LayoutRect* Graphic::GetLayoutRect() const {
    return Owner().GetComponent<LayoutRect>();
}

void Graphic::LoadColor(const nlohmann::json& properties, const char* type) {
    WidgetJson(properties, type, *this).ReadColor("color", _color);
}

}  // namespace engine
