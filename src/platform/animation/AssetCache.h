#pragma once
// A cache of immutable assets read from files (clips, controllers), keyed by asset root and
// resource path: a test or a reload that moves the root sees its own files. Misses are cached
// too, so a missing asset is read, and logged, once.

#include "engine_interfaces/Resources.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

template <class Asset>
class AssetCache {
public:
    /// Reads the asset of a resource path; null (having logged why) when it cannot.
    using Reader = std::function<std::shared_ptr<const Asset>(const std::string& path)>;

    std::shared_ptr<const Asset> Get(std::string_view path, const Reader& read) {
        const std::string key = Resources::Shared().Root().string() + '\n' + std::string(path);
        if (auto found = _assets.find(key); found != _assets.end()) {
            return found->second;
        }
        std::shared_ptr<const Asset> asset = read(std::string(path));
        _assets.emplace(key, asset);
        return asset;
    }

    void Clear() { _assets.clear(); }

private:
    std::unordered_map<std::string, std::shared_ptr<const Asset>> _assets;
};

}  // namespace engine
