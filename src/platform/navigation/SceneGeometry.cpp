/*
 * Walks a scene's JSON tree depth first and turns its colliders into ground triangles or carve
 * volumes. Each node multiplies its transform onto its parent's and gets one role for its
 * colliders; being under an obstacle passes down to children, a layer does not. The first
 * malformed part stops the walk: the message is kept in the reader and false travels up the
 * recursion to ReadSceneGeometry, which hands it out.
 */
#include "platform/navigation/SceneGeometry.h"

#include "engine_interfaces/Layers.h"
#include "platform/navigation/BakeCollider.h"

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <cmath>

namespace engine {
namespace {

enum class Role { Ignored, Ground, Carved };

class SceneReader {
public:
    explicit SceneReader(SceneGeometry& out) : _out(out) {}

    bool ReadNode(const nlohmann::json& node, const std::string& where, const glm::mat4& parentWorld,
                  bool underObstacle) {
        if (!node.is_object()) {
            return _fail(where, "a node must be a JSON object");
        }
        if (node.contains("active") && !node["active"].is_boolean()) {
            return _fail(where, "\"active\" must be true or false");
        }
        // Tested before the rest is read, so a malformed transform, component or child of an
        // inactive node raises no error.
        if (!node.value("active", true)) {
            return true;
        }
        glm::mat4 world;
        // Stays 0 when the node names no layer; nothing is taken from the parent, so such a node's
        // colliders are ignored unless an obstacle applies.
        int layer = 0;
        if (!_readTransform(node, where, parentWorld, world) || !_readLayer(node, where, layer)) {
            return false;
        }
        const nlohmann::json& components = node.contains("components") ? node["components"] : kEmptyList;
        if (!components.is_array()) {
            return _fail(where, "\"components\" must be an array");
        }
        const bool obstacle = underObstacle || _hasObstacle(components);
        // The obstacle test comes first: a collider on layer 14 below a NavObstacle is carved, not
        // ground.
        const Role role = obstacle || layer == kNavWallLayer ? Role::Carved
                          : layer == kNavGroundLayer         ? Role::Ground
                                                             : Role::Ignored;
        for (size_t i = 0; i < components.size(); ++i) {
            if (!_readComponent(components[i], where, "component " + std::to_string(i) + ": ", world, role)) {
                return false;
            }
        }
        const nlohmann::json& children = node.contains("children") ? node["children"] : kEmptyList;
        if (!children.is_array()) {
            return _fail(where, "\"children\" must be an array");
        }
        for (size_t i = 0; i < children.size(); ++i) {
            // The path in error messages grows here: an unnamed third child of "Gate" in "Map" is
            // reported as "Map/Gate/#2".
            if (!ReadNode(children[i], where + "/" + NodeName(children[i], i), world, obstacle)) {
                return false;
            }
        }
        return true;
    }

    // Accepts a non-object too, since callers build the name before ReadNode checks the node.
    static std::string NodeName(const nlohmann::json& node, size_t index) {
        if (node.is_object() && node.contains("name") && node["name"].is_string()) {
            return node["name"].get<std::string>();
        }
        return "#" + std::to_string(index);
    }

    const std::string& Error() const { return _error; }

private:
    inline static const nlohmann::json kEmptyList = nlohmann::json::array();

    bool _fail(const std::string& where, const std::string& what) {
        _error = "node \"" + where + "\": " + what;
        return false;
    }

    // A missing key leaves `out` as the caller set it, which is how the defaults of _readTransform
    // survive.
    bool _readVector(const nlohmann::json& node, const char* key, const std::string& where, Vector3& out) {
        if (!node.contains(key)) {
            return true;
        }
        const auto& value = node[key];
        bool ok = value.is_array() && value.size() == 3;
        for (size_t i = 0; ok && i < 3; ++i) {
            ok = value[i].is_number() && std::isfinite(value[i].get<float>());
        }
        if (!ok) {
            return _fail(where, std::string("\"") + key + "\" must be an array of 3 numbers");
        }
        out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
        return true;
    }

    bool _readTransform(const nlohmann::json& node, const std::string& where, const glm::mat4& parentWorld,
                        glm::mat4& world) {
        Vector3 position(0, 0, 0), rotation(0, 0, 0), scale(1, 1, 1);
        if (!_readVector(node, "position", where, position) || !_readVector(node, "rotation", where, rotation) ||
            !_readVector(node, "scale", where, scale)) {
            return false;
        }
        // Builds parent * translation * rotation * scale, so a point is scaled first and moved
        // last: with position (10, 0, 0), no rotation and scale 2, local (1, 0, 0) lands at x = 12
        // in the parent's space.
        world = glm::translate(parentWorld, position) * glm::mat4_cast(FromEuler(rotation));
        world = glm::scale(world, scale);
        return true;
    }

    bool _readLayer(const nlohmann::json& node, const std::string& where, int& layer) {
        if (!node.contains("layer")) {
            return true;
        }
        const auto& value = node["layer"];
        // 40 or 2.5 fails this test and, not being a string, ends in the error below.
        if (value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() < 32) {
            layer = value.get<int>();
            return true;
        }
        if (!value.is_string()) {
            return _fail(where, "\"layer\" must be a layer number 0..31 or a layer name");
        }
        // The two layers the baker needs are known by name even before the game defines its
        // layers; any other name is some layer the mesh does not care about.
        const std::string name = value.get<std::string>();
        layer = name == "MapBottom" ? kNavGroundLayer : name == "Wall" ? kNavWallLayer : Layers::NameToLayer(name);
        return true;
    }

    // Scans the list before a collider is read, so a NavObstacle carves its node's colliders
    // wherever it stands among them.
    static bool _hasObstacle(const nlohmann::json& components) {
        for (const auto& component : components) {
            if (component.is_object() && component.value("type", std::string()) == "NavObstacle") {
                return true;
            }
        }
        return false;
    }

    bool _readComponent(const nlohmann::json& component, const std::string& where, const std::string& which,
                        const glm::mat4& world, Role role) {
        if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) {
            return _fail(where, which + "a component needs a \"type\" string");
        }
        if (!BakeCollider::IsColliderType(component["type"].get<std::string>())) {
            return true;
        }
        std::string problem;
        // Parsed before the trigger and role tests, so a malformed collider fails the scene even
        // on a layer that is ignored.
        std::optional<BakeCollider> shape = BakeCollider::FromJson(component, problem);
        if (!shape) {
            return _fail(where, which + component["type"].get<std::string>() + ": " + problem);
        }
        if (shape->isTrigger || role == Role::Ignored) {
            return true;
        }
        if (role == Role::Ground) {
            shape->AppendSurface(world, _out.vertices, _out.triangles);
            ++_out.groundColliders;
        } else {
            _out.carves.push_back(shape->Outline(world));
            ++_out.carvedColliders;
        }
        return true;
    }

    SceneGeometry& _out;
    std::string _error;
};

}  // namespace

bool ReadSceneGeometry(const nlohmann::json& scene, SceneGeometry& out, std::string& error) {
    // Drops what an earlier read left; after a failure `out` can still hold the colliders read up
    // to that point.
    out = {};
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        error = "a scene must be a JSON object with an \"objects\" array";
        return false;
    }
    SceneReader reader(out);
    const auto& objects = scene["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!reader.ReadNode(objects[i], SceneReader::NodeName(objects[i], i), glm::mat4(1.0f), false)) {
            error = reader.Error();
            return false;
        }
    }
    // Also reached when ground colliders exist but are inactive, triggers or under an obstacle,
    // since only appended surfaces are counted.
    if (out.groundColliders == 0) {
        error = "no walkable ground: no collider on layer \"MapBottom\" (14)";
        return false;
    }
    return true;
}

}  // namespace engine
