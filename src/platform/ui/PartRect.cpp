/*
 * Finds a widget's part by path and remembers it in a handle that the caller owns, as it does the
 * flag that limits logging to once.
 */
#include "platform/ui/PartRect.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"

namespace engine {

LayoutRect* FindPartRect(const Component& widget, const char* widgetType, const char* partName,
                         const std::string& path, Handle<LayoutRect>& cache, bool& missingLogged) {
    if (LayoutRect* cached = cache.Get()) {
        return cached;
    }
    const GameObject* object = widget.Owner().FindByPath(path);
    LayoutRect* rect = object ? object->GetComponent<LayoutRect>() : nullptr;
    if (!rect && !missingLogged) {
        Log::Error(std::string(widgetType) + " \"" + widget.Owner().Name() + "\": no rectangle at " + partName +
                   " path \"" + path + "\"");
        missingLogged = true;
    }
    // A null is stored too, so a missing part is searched for again at each call and picked up if
    // it appears later.
    cache = rect;
    return rect;
}

}  // namespace engine
