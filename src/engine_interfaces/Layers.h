#pragma once
// Physics layers by number (0..31) and by name, and masks of several layers.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

using LayerMask = uint32_t;

class Layers {
public:
    /// Gives layer `layer` the name `name` (project set-up).
    static void Define(int layer, std::string name);
    /// Grows with every Define, so a layer looked up by name may be kept until it changes.
    static unsigned long long DefinitionCount();
    /// The layer named `name`, or -1.
    static int NameToLayer(std::string_view name);
    /// The name of `layer`, or "" when it has none.
    static const std::string& LayerToName(int layer);
    /// Mask of the named layers; unknown names add nothing.
    static LayerMask MaskOf(std::initializer_list<std::string_view> names);
    static LayerMask MaskOfLayers(std::initializer_list<int> layers);
    static constexpr LayerMask kAll = 0xffffffffu;
};

}  // namespace engine
