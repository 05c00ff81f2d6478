/*
 * Builds trees of game objects from JSON templates, and copies objects made that way. Template
 * text is parsed once and cached by path; nodes then become objects recursively, with components
 * made by factories looked up by type name, so those must be registered beforehand. Building
 * happens under an object whose _deferAwake flag is set, and the finished tree is woken in one go.
 * Built objects point at their JSON node, which cloning builds from again, so templates in use
 * stay in memory.
 */
#include "engine_interfaces/Templates.h"

#include "engine_interfaces/Layers.h"
#include "engine_interfaces/Log.h"

#include <cmath>
#include <map>
#include <unordered_map>

namespace engine {
namespace {

// Made on the first call, so Register also works from static initialisers in other source files.
// std::less<> lets Find search by string_view without making a std::string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
    return factories;
}

// Every template objects were built from, for good: each object points at its node (8 bytes
// rather than a shared reference), and a copy built later (Clone) reads that node again.
void Keep(const std::shared_ptr<const Template>& source) {
    // Keyed by address: building from the same template again adds nothing, and no other template
    // can take the address of a kept one.
    static auto* kept = new std::unordered_map<const Template*, std::shared_ptr<const Template>>();
    kept->try_emplace(source.get(), source);
}

std::unordered_map<std::string, std::shared_ptr<const Template>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const Template>> cache;
    return cache;
}

// A missing key gives false silently, a malformed one false with a log line. Either way `out` is
// untouched and BuildNode skips the setter.
bool ReadVector(const nlohmann::json& node, const char* key, Vector3& out, const std::string& where) {
    if (!node.contains(key)) {
        return false;
    }
    const auto& value = node[key];
    // Tested after narrowing to float: 1e39 is a valid JSON number but beyond float's largest
    // value, about 3.4e38, and would put an infinity in the transform.
    const auto finite = [](const nlohmann::json& number) {
        return number.is_number() && std::isfinite(number.get<float>());
    };
    if (!value.is_array() || value.size() != 3 || !finite(value[0]) || !finite(value[1]) ||
        !finite(value[2])) {
        Log::Error(where + ": \"" + key + "\" must be an array of 3 numbers within float range");
        return false;
    }
    out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
    return true;
}

// Takes an index from 0 to 31 or a layer name. The number 32 fails the range test, is no string
// either, and so ends as a log line and layer 0, like an unknown name.
int ReadLayer(const nlohmann::json& value, const std::string& where) {
    if (value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() < 32) {
        return value.get<int>();
    }
    if (value.is_string()) {
        const int layer = Layers::NameToLayer(value.get<std::string>());
        if (layer >= 0) {
            return layer;
        }
    }
    Log::Error(where + ": unknown layer " + value.dump());
    return 0;
}

void AddComponents(GameObject& object, const nlohmann::json& list, const std::string& where) {
    if (!list.is_array()) {
        Log::Error(where + ": \"components\" must be an array");
        return;
    }
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Log::Error(where + ": a component entry needs a \"type\" string");
            continue;
        }
        const std::string type = entry["type"].get<std::string>();
        const ComponentRegistry::Factory* factory = ComponentRegistry::Find(type);
        if (!factory) {
            Log::Error(where + ": unknown component type \"" + type + "\"");
            continue;
        }
        // Load gets the whole entry, and runs before the later components and the node's template
        // children exist.
        if (Component* component = (*factory)(object)) {
            component->Load(entry);
        }
    }
}

// Creates the parent before its children, and siblings in array order. Wrong fields are logged and
// skipped; only a node that is not a JSON object gives null.
GameObject* BuildNode(const std::shared_ptr<const Template>& source, const nlohmann::json& node,
                      GameObject* parent) {
    if (!node.is_object()) {
        Log::Error(source->Path() + ": a node must be an object");
        return nullptr;
    }
    const bool named = node.contains("name") && node["name"].is_string();
    const std::string name = named ? node["name"].get<std::string>() : "Object";
    const std::string where = source->Path() + " node \"" + name + "\"";
    if (node.contains("name") && !named) {
        Log::Error(where + ": \"name\" must be a string");
    }
    GameObject* object = GameObject::Create(name, parent);
    Transform& transform = object->GetTransform();
    Vector3 value;
    if (ReadVector(node, "position", value, where)) {
        transform.SetLocalPosition(value);
    }
    if (ReadVector(node, "rotation", value, where)) {
        transform.SetLocalEulerAngles(value);
    }
    if (ReadVector(node, "scale", value, where)) {
        transform.SetLocalScale(value);
    }
    if (node.contains("layer")) {
        object->SetLayer(ReadLayer(node["layer"], where));
    }
    if (node.contains("components")) {
        AddComponents(*object, node["components"], where);
    }
    if (node.contains("children")) {
        if (node["children"].is_array()) {
            for (const auto& child : node["children"]) {
                BuildNode(source, child, object);
            }
        } else {
            Log::Error(where + ": \"children\" must be an array");
        }
    }
    if (node.contains("active") && node["active"].is_boolean()) {
        object->SetActive(node["active"].get<bool>());
    }
    return object;
}

}  // namespace

void ComponentRegistry::Register(std::string typeName, Factory factory) {
    Factories()[std::move(typeName)] = std::move(factory);
}

// The pointer stays valid while other types are registered, since std::map does not move its
// elements.
const ComponentRegistry::Factory* ComponentRegistry::Find(std::string_view typeName) {
    auto it = Factories().find(typeName);
    return it == Factories().end() ? nullptr : &it->second;
}

// The cache key is the path alone; `kind` matters only when the text has to be read. Failures are
// not cached, so the next call tries again.
std::shared_ptr<const Template> Templates::Load(const std::string& path, ResourceKind kind) {
    if (auto cached = Cache().find(path); cached != Cache().end()) {
        return cached->second;
    }
    auto text = Resources::Shared().LoadText(path, kind);
    if (!text) {
        Log::Error("template not found: " + path);
        return nullptr;
    }
    // With exceptions off, a syntax error gives a discarded value, tested below together with
    // valid JSON of another kind, such as an array.
    nlohmann::json root = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Error("template " + path + " is not a JSON object");
        return nullptr;
    }
    auto loaded = std::make_shared<const Template>(path, std::move(root));
    Cache()[path] = loaded;
    return loaded;
}

GameObject* Templates::Instantiate(const std::string& path, GameObject* parent) {
    auto source = Load(path);
    return source ? Instantiate(source, parent) : nullptr;
}

GameObject* Templates::Instantiate(const std::shared_ptr<const Template>& source, GameObject* parent) {
    return source ? InstantiateNode(source, source->Root(), parent) : nullptr;
}

GameObject* Templates::InstantiateNode(const std::shared_ptr<const Template>& source, const nlohmann::json& node,
                                       GameObject* parent) {
    // Components wake only once the whole tree stands, so each can find its relatives.
    GameObject* holder = parent;
    // Saved because calls nest: a component may instantiate a template under a parent that is
    // still being built. The flag must then stay set, and waking is left to the outer call.
    const bool parentDeferred = parent && parent->_deferAwake;
    GameObject* root = nullptr;
    if (holder) {
        holder->_deferAwake = true;
        root = BuildNode(source, node, holder);
        holder->_deferAwake = parentDeferred;
    } else {
        // A root has no parent to carry the flag: build under a temporary root, then move.
        GameObject* scaffold = GameObject::Create("__template_scaffold");
        scaffold->_deferAwake = true;
        root = BuildNode(source, node, scaffold);
        if (root) {
            root->SetParent(nullptr, false);
        }
        GameObject::DestroyNow(scaffold);
    }
    if (!root) {
        return nullptr;
    }
    Keep(source);
    // Marked before waking, so that code run by waking components can already Clone objects of
    // this tree.
    _markNodes(*root, node);
    if (!parentDeferred) {
        root->_wakeTree();
    }
    return root;
}

// All roots are built and moved out before the first one wakes, so a component in the first root
// can find objects of the last. Bad entries are left out; only a missing "objects" array makes the
// scene fail.
bool Templates::InstantiateScene(const std::shared_ptr<const Template>& source) {
    const nlohmann::json& root = source->Root();
    if (!root.contains("objects") || !root["objects"].is_array()) {
        Log::Error("scene " + source->Path() + ": \"objects\" array missing");
        return false;
    }
    Keep(source);
    GameObject* scaffold = GameObject::Create("__scene_scaffold");
    scaffold->_deferAwake = true;
    std::vector<GameObject*> roots;
    for (const auto& node : root["objects"]) {
        if (GameObject* object = BuildNode(source, node, scaffold)) {
            _markNodes(*object, node);
            roots.push_back(object);
        }
    }
    for (GameObject* object : roots) {
        object->SetParent(nullptr, false);
    }
    GameObject::DestroyNow(scaffold);
    for (GameObject* object : roots) {
        object->_wakeTree();
    }
    return true;
}

// Pairs objects with nodes by position, passing over the entries BuildNode made nothing from. For
// children [A, 5, B] the objects are 0 and 1, and `built` pairs them with entries 0 and 2.
void Templates::_markNodes(GameObject& object, const nlohmann::json& node) {
    object._templateNode = &node;
    if (!node.contains("children") || !node["children"].is_array()) {
        return;
    }
    const auto& children = node["children"];
    size_t built = 0;
    for (size_t i = 0; i < children.size() && built < object._children.size(); ++i) {
        if (children[i].is_object()) {
            _markNodes(*object._children[built++], children[i]);
        }
    }
}

// Builds the template node anew, then copies the name, local placement and active flag the
// original has now. Other changes made to the original since it was built are not carried over.
GameObject* Templates::Clone(const GameObject& original, GameObject* parent) {
    if (!original._templateNode) {
        Log::Error("Clone: " + original.Name() + " was not made from a template");
        return nullptr;
    }
    // The node's template is kept for good; build the same node again.
    static const auto clones = std::make_shared<const Template>("clone", nlohmann::json());
    // `clones` only lends its path to log messages. Unless the parent is deferred, the copy's
    // _wakeTree has already run when this returns, before the values below are copied.
    GameObject* copy = InstantiateNode(clones, *original._templateNode, parent);
    if (!copy) {
        return nullptr;
    }
    copy->SetName(original.Name());
    Transform& transform = copy->GetTransform();
    transform.SetLocalPosition(original.GetTransform().LocalPosition());
    transform.SetLocalRotation(original.GetTransform().LocalRotation());
    transform.SetLocalScale(original.GetTransform().LocalScale());
    copy->SetActive(original.ActiveSelf());
    return copy;
}

// The next Load of a path reads its text again. Templates that objects were built from live on
// through Keep, so Clone still works.
void Templates::ClearCache() { Cache().clear(); }

}  // namespace engine
