/*
 * Hands out one shared Material per name, made at the first request and then held by a static map,
 * so widgets naming the same material share one object.
 */
#include "engine_interfaces/ui/MaterialLibrary.h"

#include "engine_interfaces/Material.h"

#include <map>
#include <string>

namespace engine {

std::shared_ptr<Material> MaterialLibrary::Named(std::string_view name) {
    // The transparent comparator lets a string_view be looked up without building a string.
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> materials;
    if (const auto found = materials.find(name); found != materials.end()) {
        return found->second;
    }
    auto material = std::make_shared<Material>(std::string(name));
    materials.emplace(std::string(name), material);
    return material;
}

}  // namespace engine
