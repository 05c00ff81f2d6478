// Object templates and scene files: read as JSON and built into objects with every component
// type the game registers, then destroyed again. A template is also cloned, as the battle
// copies objects made from templates.

#include "FuzzTarget.h"
#include "app/ComponentSetup.h"
#include "engine_interfaces/Audio.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/World.h"
#include "platform/headless/HeadlessAudioBackend.h"

#include <nlohmann/json.hpp>

#include <new>

namespace {

/// The engine keeps, for the rest of the run, every template that objects were built from
/// (objects point into it), keyed by its address. The input's template is therefore built in
/// one place, again and again, so the process keeps one template rather than one per input.
class TemplateSlot {
public:
    ~TemplateSlot() { Clear(); }

    /// The template of `root`; valid until the next Put or Clear.
    std::shared_ptr<const engine::Template> Put(nlohmann::json root) {
        Clear();
        _held = new (_storage) engine::Template("Fuzzed", std::move(root));
        // Not owning: the slot ends the template's life.
        return std::shared_ptr<const engine::Template>(std::shared_ptr<const engine::Template>(), _held);
    }
    void Clear() {
        if (_held != nullptr) {
            _held->~Template();
            _held = nullptr;
        }
    }

private:
    alignas(engine::Template) unsigned char _storage[sizeof(engine::Template)];
    engine::Template* _held = nullptr;
};

class TemplateWorld : public FuzzTarget {
public:
    explicit TemplateWorld(bool scene) : _scene(scene) {
        engine::Audio::SetBackend(std::make_unique<engine::HeadlessAudioBackend>());
        engine::Resources::SetShared(FuzzAssetRoot());
        RegisterGameComponents();
    }
    ~TemplateWorld() override {
        _world.DestroyAll();
        _slot.Clear();
    }

    void Run(std::string_view input) override {
        nlohmann::json root = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
        if (root.is_discarded() || !root.is_object()) {
            return;
        }
        std::shared_ptr<const engine::Template> source = _slot.Put(std::move(root));
        if (_scene) {
            engine::Templates::InstantiateScene(source);
        } else if (engine::GameObject* object = engine::Templates::Instantiate(source)) {
            engine::Templates::Clone(*object, object);
        }
        // Everything the input built goes, before its template does.
        _world.DestroyAll();
        _slot.Clear();
    }

private:
    engine::World _world;
    TemplateSlot _slot;
    bool _scene;
};

// [bytes] Scene files run to 60 KB, and the cost of an input grows with its length; the
// fuzzer works on pieces of them instead (below), which exercise the same components.
constexpr size_t kSceneInputBytes = 8192;

/// Scenes of one root node each, made of `node` or, where it is too long, of its children.
void AddPieces(const nlohmann::json& node, std::vector<std::string>& pieces) {
    std::string piece = nlohmann::json{{"objects", nlohmann::json::array({node})}}.dump();
    if (piece.size() <= kSceneInputBytes) {
        pieces.push_back(std::move(piece));
        return;
    }
    if (node.is_object() && node.contains("children") && node["children"].is_array()) {
        for (const nlohmann::json& child : node["children"]) {
            AddPieces(child, pieces);
        }
    }
}

/// The shipped scene files, then every one of them in pieces short enough to fuzz.
std::vector<std::string> SceneSeeds() {
    std::vector<std::string> seeds = ReadAssetFiles("Scenes", ".scene.json");
    const size_t files = seeds.size();
    for (size_t i = 0; i < files; ++i) {
        const nlohmann::json scene = nlohmann::json::parse(seeds[i]);
        for (const nlohmann::json& root : scene["objects"]) {
            AddPieces(root, seeds);
        }
    }
    return seeds;
}

const bool added = AddFuzzTarget({"template", [] { return std::make_unique<TemplateWorld>(false); },
                                  [] { return ReadAssetFiles("Prefabs", ".prefab.json"); }}) &&
                   AddFuzzTarget({"scene", [] { return std::make_unique<TemplateWorld>(true); }, SceneSeeds,
                                  nullptr, kSceneInputBytes});

}  // namespace
