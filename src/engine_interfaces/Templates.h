#pragma once
// Object templates ("*.prefab.json"): a tree of nodes, each with a name, active flag, layer,
// local transform, components and children, instantiated into the object tree.
//
//   { "name": "Tank", "layer": "MyTeam", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Tips" }, { "type": "BoxCollider", "size": [2, 1, 3] } ],
//     "children": [ ... ] }
//
// Component types are found by name in a registry filled at start-up; an unknown type is a
// load error naming the template and the type.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Resources.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<Component*(GameObject& owner)>;
    static void Register(std::string typeName, Factory factory);
    template <class T>
    static void Register(std::string typeName) {
        Register(std::move(typeName), [](GameObject& owner) -> Component* { return owner.AddComponent<T>(); });
    }
    /// The factory of `typeName`, or null.
    static const Factory* Find(std::string_view typeName);
};

class Template {
public:
    Template(std::string path, nlohmann::json root) : _path(std::move(path)), _root(std::move(root)) {}
    const std::string& Path() const { return _path; }
    const nlohmann::json& Root() const { return _root; }

private:
    std::string _path;
    nlohmann::json _root;
};

class Templates {
public:
    /// The template at resource path `path`, parsed once and cached; null when missing or
    /// malformed (logged with the path and the reason).
    static std::shared_ptr<const Template> Load(const std::string& path,
                                                ResourceKind kind = ResourceKind::Prefab);
    /// A new object tree from the template under `parent` (null: a root of the active scene);
    /// null when the template is missing or malformed.
    static GameObject* Instantiate(const std::string& path, GameObject* parent = nullptr);
    static GameObject* Instantiate(const std::shared_ptr<const Template>& source, GameObject* parent = nullptr);
    /// A new tree from one node of `source` (scene files hold a list of root nodes). A template
    /// that objects were built from is kept for the rest of the run (objects point into it).
    static GameObject* InstantiateNode(const std::shared_ptr<const Template>& source, const nlohmann::json& node,
                                       GameObject* parent);
    /// Builds every root node of a scene file ({"objects": [node, ...]}) into the active scene,
    /// waking the components only once all roots stand. False (logged) when the file is bad.
    static bool InstantiateScene(const std::shared_ptr<const Template>& source);
    /// A copy of an object that was made from a template: the same template node built again,
    /// with the original's name, active flag and local transform. Null (logged) for objects
    /// made in code.
    static GameObject* Clone(const GameObject& original, GameObject* parent);
    /// Drops the cache (tests, asset reloads).
    static void ClearCache();

private:
    static void _markNodes(GameObject& object, const nlohmann::json& node);
};

}  // namespace engine
