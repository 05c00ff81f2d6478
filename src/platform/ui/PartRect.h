#pragma once
// The rectangle of a widget's part (a scroll bar's handle, a scroll view's content), found by
// its path below the widget once and then kept by handle.

#include "engine_interfaces/Object.h"
#include "engine_interfaces/ui/LayoutRect.h"

#include <string>

namespace engine {

/// The LayoutRect at `path` below `widget`'s object, or null. A path that names no rectangle is
/// logged once ("<widgetType> "<name>": no rectangle at <partName> path "<path>"") and
/// `missingLogged` set; `cache` keeps the rectangle found for the next call.
LayoutRect* FindPartRect(const Component& widget, const char* widgetType, const char* partName,
                         const std::string& path, Handle<LayoutRect>& cache, bool& missingLogged);

}  // namespace engine
