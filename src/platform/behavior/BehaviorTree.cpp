/*
 * Ties one running tree instance to a component: it loads the asset, swaps or halts the instance,
 * and keeps the enabled flag and status that decide whether the tree may tick. The component joins
 * the shared BehaviorTreeSystem in Awake and leaves it in the destructor, so enabling and
 * disabling change only its own state. A tick needs both an instance and the enabled flag, which
 * may be set in either order.
 */
#include "engine_interfaces/BehaviorTree.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "platform/behavior/BehaviorTreeAsset.h"
#include "platform/behavior/BehaviorTreeInstance.h"
#include "platform/behavior/BehaviorTreeSystem.h"
#include "platform/core/SystemHost.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {
namespace {

using Host = SystemHost<BehaviorTreeSystem>;

// A missing key or a value of another type, such as 1 or "true", leaves `out` at what it held
// before.
void ReadFlag(const nlohmann::json& properties, const char* key, bool& out) {
    if (!properties.contains(key)) {
        return;
    }
    if (!properties[key].is_boolean()) {
        Log::Error(std::string("BehaviorTree: \"") + key + "\" must be true or false");
        return;
    }
    out = properties[key].get<bool>();
}

}  // namespace

BehaviorTree::BehaviorTree() = default;

BehaviorTree::~BehaviorTree() {
    if (_instance) {
        _instance->Orphan();  // it may outlive this component until its tick unwinds
    }
    if (BehaviorTreeSystem* system = Host::Find()) {
        system->Remove(this);
        // The system may be gone by now; the instance reference is then dropped with the member.
        system->Release(std::move(_instance));
    }
}

bool BehaviorTree::SetExternalBehavior(const std::string& path, const std::string& mainTree) {
    BehaviorTreeAsset::Loaded loaded = BehaviorTreeAsset::Load(path, mainTree);
    // Moving the old instance out leaves _instance null, so a failed load ends with no tree
    // instead of the previous one. The enabled flag and status are not changed here.
    const std::shared_ptr<BehaviorTreeInstance> previous = std::move(_instance);
    _path = loaded.asset ? path : std::string();
    _mainTree = loaded.asset ? mainTree : std::string();
    _loadError = loaded.error;
    if (loaded.asset) {
        _instance = BehaviorTreeInstance::Make(std::move(loaded.asset), Owner(), *this);
    } else {
        Log::Error(_loadError);
    }
    if (previous) {
        previous->RequestHalt();
        if (BehaviorTreeSystem* system = Host::Find()) {
            system->Release(previous);
        }
    }
    return _instance != nullptr;
}

void BehaviorTree::EnableBehavior() {
    _behaviorEnabled = true;
    _status = TaskStatus::Running;
}

void BehaviorTree::DisableBehavior() {
    // Both fields are set before the halt, so a halt hook that looks at them finds the behaviour
    // off.
    _behaviorEnabled = false;
    _status = TaskStatus::Inactive;
    // Kept alive here: a leaf's halt hook may destroy this very object.
    if (const std::shared_ptr<BehaviorTreeInstance> instance = _instance) {
        instance->ClearEvents();
        // Keep this the last step: members may be gone once it returns. The instance itself is not
        // dropped, so EnableBehavior can use it again.
        instance->RequestHalt();
    }
}

// Events sent while the behaviour is off or has no tree are dropped, not kept for later.
void BehaviorTree::SendEvent(std::string_view name) {
    if (_behaviorEnabled && _instance) {
        _instance->SendEvent(name);
    }
}

void BehaviorTree::Load(const nlohmann::json& properties) {
    ReadFlag(properties, "startWhenEnabled", startWhenEnabled);
    ReadFlag(properties, "restartWhenComplete", restartWhenComplete);
    if (!properties.contains("asset")) {
        return;
    }
    if (!properties["asset"].is_string()) {
        Log::Error("BehaviorTree: \"asset\" must be a resource path string");
        return;
    }
    std::string mainTree;
    if (properties.contains("mainTree")) {
        // A bad "mainTree" stops the load here, but the flags read above stay applied.
        if (!properties["mainTree"].is_string()) {
            Log::Error("BehaviorTree: \"mainTree\" must be the ID of a tree of the asset");
            return;
        }
        mainTree = properties["mainTree"].get<std::string>();
    }
    SetExternalBehavior(properties["asset"].get<std::string>(), mainTree);
}

void BehaviorTree::Awake() {
    Host::Get().Add(this);
}

void BehaviorTree::OnEnable() {
    if (startWhenEnabled) {
        EnableBehavior();
    }
}

void BehaviorTree::OnDisable() {
    DisableBehavior();
}

// Goes through the asset cache, so a parse error found earlier is returned again until
// ClearAssetCache, while a file that was not found is looked up anew.
std::string BehaviorTree::CheckAsset(const std::string& path, const std::string& mainTree) {
    return BehaviorTreeAsset::Load(path, mainTree).error;
}

void BehaviorTree::ClearAssetCache() {
    BehaviorTreeAsset::ClearCache();
}

// For the same pointer the size can only grow: 16 bytes then 8 keeps 16, whereas a new pointer
// with 8 gives 8. The data is not copied, so it must outlive its use.
void BehaviorTree::SetTickData(const void* data, size_t bytes) {
    if (data != _tickData) {
        _tickData = data;
        _tickDataBytes = bytes;
        return;
    }
    _tickDataBytes = std::max(_tickDataBytes, bytes);
}

bool BehaviorTree::_readyToTick() const {
    return _behaviorEnabled && _instance && IsActiveAndEnabled();
}

void BehaviorTree::_finishTick(TaskStatus result) {
    // If the behaviour was disabled during the tick, the late result must not overwrite the
    // Inactive status. With restartWhenComplete a finished result changes nothing, so the tree
    // stays ready to tick.
    if (!_behaviorEnabled || result == TaskStatus::Running || result == TaskStatus::Inactive) {
        return;
    }
    if (!restartWhenComplete) {
        _behaviorEnabled = false;
        _status = result;
    }
}

void RegisterBehaviorComponents() {
    ComponentRegistry::Register<BehaviorTree>("BehaviorTree");
}

}  // namespace engine
