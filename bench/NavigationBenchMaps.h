#pragma once
// Baked maps for the navigation benchmarks, each in an asset root of its own: the first map of
// the game that bakes (assets/Scenes; the main scene has no ground and is passed over), else
// the navigation test map; and open fields sized for a crowd. Random points on the mesh come
// from a fixed seed, so runs compare.

#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/Resources.h"
#include "platform/navigation/BakeNavMeshCommand.h"
#include "platform/navigation/NavigationService.h"

#include <glm/common.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"

namespace bench {

class BakedMap {
public:
    BakedMap(std::string name, const std::string& sceneText) : _name(std::move(name)) {
        _root = ScratchFolder(_name);
        std::filesystem::create_directories(_root / "Scenes");
        std::ofstream(_root / "Scenes" / (_name + ".scene.json"), std::ios::binary) << sceneText;
        std::ostringstream out, err;
        _baked = engine::BakeNavMeshCommand(_name, _root, out, err) == 0;
        _report = _baked ? out.str() : err.str();
    }
    ~BakedMap() {
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }
    BakedMap(const BakedMap&) = delete;
    BakedMap& operator=(const BakedMap&) = delete;

    bool Baked() const { return _baked; }
    const std::string& Name() const { return _name; }
    const std::string& Report() const { return _report; }

    /// Points the shared resources at this map and loads its graph.
    bool Load() const {
        engine::Resources::SetShared(_root);
        return static_cast<bool>(engine::Navigation::LoadGraph(_name));
    }

private:
    std::string _name;
    std::filesystem::path _root;
    bool _baked = false;
    std::string _report;
};

inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The first game map that bakes, else the navigation test map.
inline std::unique_ptr<BakedMap> RealMap() {
    std::vector<std::filesystem::path> scenes;
    const std::filesystem::path folder = std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / "Scenes";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        scenes.push_back(entry.path());
    }
    std::sort(scenes.begin(), scenes.end());
    for (const auto& scene : scenes) {
        const std::string file = scene.filename().string();
        const std::string suffix = ".scene.json";
        if (file.size() > suffix.size() && file.ends_with(suffix)) {
            auto map = std::make_unique<BakedMap>(file.substr(0, file.size() - suffix.size()), ReadText(scene));
            if (map->Baked()) {
                return map;
            }
        }
    }
    const std::filesystem::path arena =
        std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / ".." / "tests" / "navigation" / "fixtures" / "NavArena.scene.json";
    return std::make_unique<BakedMap>("NavArena", ReadText(arena));
}

/// A square field `side` long with `walls` walls and obstacles 2 to 12 long scattered on it.
inline std::string OpenFieldScene(float side, int walls, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> where(-side / 2 + 6, side / 2 - 6), length(2, 12), turn(0, 180);
    std::ostringstream scene;
    scene << "{\"name\": \"Field\", \"objects\": [{\"name\": \"Ground\", \"layer\": \"MapBottom\", "
          << "\"position\": [0, -0.5, 0], \"components\": [{\"type\": \"BoxCollider\", \"size\": [" << side << ", 1, "
          << side << "]}]}";
    for (int i = 0; i < walls; ++i) {
        scene << ", {\"name\": \"Wall" << i << "\", \"layer\": \"Wall\", \"position\": [" << where(random) << ", 1.5, "
              << where(random) << "], \"rotation\": [0, " << turn(random)
              << ", 0], \"components\": [{\"type\": \"BoxCollider\", \"size\": [" << length(random) << ", 3, 1]}]}";
    }
    scene << "]}";
    return scene.str();
}

/// Centre and half the larger side of the loaded mesh seen from above.
inline void MeshExtent(engine::Vector3& center, float& halfSide) {
    const dtNavMesh& mesh = engine::NavigationService::Instance().Graph()->Mesh();
    engine::Vector3 low(1e9f), high(-1e9f);
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header) {
            low = glm::min(low, engine::Vector3(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]));
            high = glm::max(high, engine::Vector3(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]));
        }
    }
    center = (low + high) * 0.5f;
    halfSide = std::max(high.x - low.x, high.z - low.z) * 0.5f;
}

/// Random walkable points, from a fixed seed.
class MeshPoints {
public:
    explicit MeshPoints(unsigned seed) : _random(seed) {}

    /// A point on the mesh inside the square `center` ± `halfSide` (seen from above).
    engine::Vector3 Within(const engine::Vector3& center, float halfSide) {
        std::uniform_real_distribution<float> offset(-halfSide, halfSide);
        for (;;) {
            const engine::Vector3 point = center + engine::Vector3(offset(_random), 0, offset(_random));
            const engine::NavNode node = engine::Navigation::NearestNode(point, {0.5f, 2, 0.5f});
            if (node.IsValid() && engine::Navigation::NodeContains(node, point)) {
                return node.closestPoint;
            }
        }
    }

private:
    std::mt19937 _random;
};

}  // namespace bench
