/*
 * Keeps one process-wide table of 32 layer names and turns names or indices into bit masks.
 * Lookups scan the table, and unknown names or indices out of range are skipped.
 */
#include "engine_interfaces/Layers.h"

#include <array>

namespace engine {
namespace {

std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> initial;
        initial[0] = "Default";
        return initial;
    }();
    return names;
}

unsigned long long definitions = 0;

}  // namespace

void Layers::Define(int layer, std::string name) {
    // Counts every call, even one whose layer is out of range, so a changed count means the names
    // may have changed.
    ++definitions;
    if (layer >= 0 && layer < 32) {
        Names()[layer] = std::move(name);
    }
}

unsigned long long Layers::DefinitionCount() {
    return definitions;
}

int Layers::NameToLayer(std::string_view name) {
    // Undefined layers hold empty names, so an empty query would otherwise match the first of
    // them.
    if (name.empty()) {
        return -1;
    }
    for (int layer = 0; layer < 32; ++layer) {
        if (Names()[layer] == name) {
            return layer;
        }
    }
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    return layer >= 0 && layer < 32 ? Names()[layer] : none;
}

LayerMask Layers::MaskOf(std::initializer_list<std::string_view> names) {
    LayerMask mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        if (layer >= 0) {
            // One bit per layer: layers 0 and 3 give 1 | 8 = 9.
            mask |= 1u << layer;
        }
    }
    return mask;
}

LayerMask Layers::MaskOfLayers(std::initializer_list<int> layers) {
    LayerMask mask = 0;
    for (int layer : layers) {
        if (layer >= 0 && layer < 32) {
            mask |= 1u << layer;
        }
    }
    return mask;
}

}  // namespace engine
