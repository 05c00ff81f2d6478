#pragma once
// Behaviour trees: tree assets run by a component on a game object, built from the runtime's
// composites and decorators and from leaves that game code writes.
//
// Assets are XML files ("Behaviors/<name>.xml") in the dialect of BehaviorTree.CPP version 4,
// so they open in common tree editors:
//
//   <root BTCPP_format="4" main_tree_to_execute="Unit">
//     <BehaviorTree ID="Unit">
//       <Parallel success_count="-1" failure_count="1">
//         <Sequence> <DeathCheck/> <DeathTask/> </Sequence>
//         <Repeat num_cycles="-1">
//           <WaitForEvent event="Move"> <MoveTask/> </WaitForEvent>
//         </Repeat>
//         <SubTree ID="Combat"/>
//       </Parallel>
//     </BehaviorTree>
//     <BehaviorTree ID="Combat"> ... </BehaviorTree>
//   </root>
//
// Node types (elements are named by type; attributes are the node's ports):
//   Composites, one or more children:
//     Sequence          ticks its children in order until one fails; a running child is resumed
//                       at the next tick, the children before it are not ticked again.
//     Fallback          the same until one succeeds.
//     ReactiveSequence  starts from the first child at every tick; a child that runs or fails
//                       halts the running children after it.
//     ReactiveFallback  the same with success in place of failure.
//     Parallel          ticks every child that has not finished in this run; succeeds once
//                       `success_count` children succeeded, fails once `failure_count` failed
//                       or success can no longer be reached; running children are then halted.
//                       Defaults -1 (all children) and 1; a negative count n means
//                       children + n + 1.
//   Decorators, exactly one child:
//     Inverter, ForceSuccess, ForceFailure  map the child's result; Running passes through.
//     Repeat            `num_cycles` successes of the child (-1: without end) make it succeed; a
//                       failure fails it. The child finishes at most once per tick, so an
//                       endless repeat of an instant child cannot hang the frame.
//     WaitForEvent      `event` names an event; Running until the tree has received it (see
//                       SendEvent), then it runs its child and answers the child's result.
//   Leaves: AlwaysSuccess, AlwaysFailure, and every type registered in BehaviorRegistry,
//     written <TypeName port="..."/> or <Action ID="TypeName"/> / <Condition ID="TypeName"/>.
//   <SubTree ID="Other"/> puts the tree "Other" of the same file in its place.
//   <TreeNodesModel> (editor metadata) is skipped. Blackboards, scripted attributes and `{key}`
//   remapping are not supported: a leaf reads its ports as the literal attribute text.
//
// A load error (missing file, bad XML, unknown node type, wrong number of children, a bad
// number, an unknown or recursive SubTree) names the file and line, and the tree is not
// loaded; a tree that is given such an asset logs the error.
//
// Ticking: every enabled tree ticks its root once per frame, after the components' Update and
// the routines, in the order the trees' components woke. A tick allocates nothing and looks up
// no names. Set-up: register the leaf types and RegisterBehaviorComponents() at start-up; the
// frame system that ticks the trees of a world is made with its first tree and destroyed with
// that world.

#include "engine_interfaces/Component.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class BehaviorTree;
class GameObject;
struct BehaviorNodeSource;

/// Result of one tick. Inactive is the runtime's own value for a node or tree that is not
/// running; a leaf never answers it.
enum class TaskStatus { Inactive, Success, Failure, Running };

/// Base of the leaves game code writes; derive from BehaviorCondition or BehaviorAction.
///
/// One instance is made per node per tree, when the tree's asset is set. It lives as long as
/// that tree keeps the asset. The leaves of one tree are made side by side in one block.
class BehaviorLeaf {
public:
    virtual ~BehaviorLeaf() = default;
    BehaviorLeaf(const BehaviorLeaf&) = delete;
    BehaviorLeaf& operator=(const BehaviorLeaf&) = delete;

    /// Wake hook: runs once, right before the leaf's first tick in its tree.
    virtual void OnAwake() {}
    /// One tick: Success, Failure or Running (a condition answers Success or Failure).
    virtual TaskStatus Tick() = 0;
    /// The leaf had answered Running and is aborted: by a reactive composite, by a Parallel
    /// that finished, or because its tree is disabled, replaced or destroyed.
    virtual void OnHalt() {}

    /// The object whose tree runs this leaf.
    GameObject& Owner() const { return *_owner; }
    /// The tree component running this leaf (valid while that component exists).
    BehaviorTree& Tree() const { return *_tree; }

    /// Text of port `name` (an attribute of the leaf's element), or none when absent.
    std::optional<std::string_view> GetStringPort(std::string_view name) const;
    /// Number in port `name`, or none when absent or not a number (logged with file and line).
    /// Read ports in OnAwake and keep the values: a lookup compares names.
    std::optional<double> GetNumberPort(std::string_view name) const;

protected:
    BehaviorLeaf() = default;

private:
    friend class BehaviorTreeInstance;
    GameObject* _owner = nullptr;
    BehaviorTree* _tree = nullptr;
    const BehaviorNodeSource* _source = nullptr;
};

/// A leaf that only tests. Answering Running is a fault: logged once and read as Failure.
class BehaviorCondition : public BehaviorLeaf {};

/// A leaf that acts; it may answer Running and be halted.
class BehaviorAction : public BehaviorLeaf {};

/// Leaf types by name, filled at start-up by explicit registration functions of the game.
/// Assets are checked against it when they load, so register before loading trees.
class BehaviorRegistry {
public:
    /// Makes a leaf in `storage` (`size` bytes aligned to `align` of its entry). The tree that
    /// owns the storage destroys the leaf through its virtual destructor.
    using Factory = BehaviorLeaf* (*)(void* storage);
    struct Entry {
        Factory factory = nullptr;
        uint32_t size = 0;   ///< bytes
        uint32_t align = 0;  ///< bytes, at most the default alignment of operator new
        bool condition = false;
    };

    /// Registers T (a BehaviorCondition or BehaviorAction) as `typeName`. Returns false (logged)
    /// when the name is a built-in node type or already names another leaf type; registering
    /// the same type under the same name again is accepted.
    template <class T>
    static bool Register(std::string typeName) {
        static_assert(std::is_base_of_v<BehaviorCondition, T> || std::is_base_of_v<BehaviorAction, T>,
                      "leaves derive from BehaviorCondition or BehaviorAction");
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a tree's leaves share one block");
        return Register(std::move(typeName),
                        Entry{&Make<T>, sizeof(T), alignof(T), std::is_base_of_v<BehaviorCondition, T>});
    }
    static bool Register(std::string typeName, const Entry& entry);
    /// The entry of `typeName`, or null.
    static const Entry* Find(std::string_view typeName);

private:
    template <class T>
    static BehaviorLeaf* Make(void* storage) {
        return new (storage) T();
    }
};

class BehaviorTreeInstance;

/// Runs one tree asset on its game object.
///
/// Life: the tree starts (from its root) on EnableBehavior(), or by itself when the component
/// becomes enabled and active if `startWhenEnabled`. It ticks once per frame while enabled and
/// the component is active and enabled. When the root finishes it starts over at the next
/// tick if `restartWhenComplete`, else the tree stops with that result. DisableBehavior(), a
/// disabled component or an inactive object halt the running nodes and stop it; destroying
/// the object destroys the tree and its leaves. Calls made from a leaf of this very tree while
/// it ticks (disable, a new asset, destroying the object) take effect when the leaf returns:
/// the rest of that tick is skipped. Leaves of a tree whose object is destroyed during that
/// tick get no halt hook: their owner is gone.
class BehaviorTree : public Component {
public:
    BehaviorTree();
    ~BehaviorTree() override;

    /// The tree starts by itself whenever the component becomes enabled and active.
    bool startWhenEnabled = true;
    /// After the root finishes, the next tick starts it over instead of stopping the tree.
    bool restartWhenComplete = false;

    /// Loads the tree asset at resource path `path` ("Behaviors/MyMovableBehavior"; parsed once
    /// and cached) and makes this tree's leaves. A running tree is halted and continues with
    /// the new asset from its root. Returns false when the asset cannot be loaded (logged, and
    /// kept in LoadError()); the tree then has no asset and does nothing.
    bool SetExternalBehavior(const std::string& path);
    /// Resource path of the asset; empty when none is set.
    const std::string& ExternalBehaviorPath() const { return _path; }
    /// Why the last SetExternalBehavior() failed, with file and line where the file is
    /// malformed; empty after a success or when no asset was asked for.
    const std::string& LoadError() const { return _loadError; }
    /// Loads and caches the asset at `path` as SetExternalBehavior() does, for a check before
    /// any tree runs it: empty when it loads, otherwise why not. Nothing is logged.
    static std::string CheckAsset(const std::string& path);

    /// Starts the tree (from its root unless it is already running).
    void EnableBehavior();
    /// Halts the running nodes and stops the tree; pending events are dropped.
    void DisableBehavior();
    /// True from EnableBehavior() until it is disabled or finishes without restarting.
    bool IsBehaviorEnabled() const { return _behaviorEnabled; }
    /// Running while enabled; the root's result after a run that did not restart; Inactive
    /// before the first start and after DisableBehavior().
    TaskStatus ExecutionStatus() const { return _status; }

    /// Sends the event `name` ("Move"): the next WaitForEvent node of that name to tick takes
    /// it. An event stays pending until taken or until the tree is disabled; sending it again
    /// before then changes nothing. Ignored while the tree is not enabled.
    void SendEvent(std::string_view name);

    /// Names memory outside the tree that its leaves read at every tick (the unit they drive):
    /// `bytes` bytes at `data`. The tree pass asks the processor for it a few trees ahead, as it
    /// does for the tree's own state. A call for the address already named keeps the wider
    /// span; another address replaces it. Only a hint: the pass never reads through it.
    void SetTickData(const void* data, size_t bytes);

    /// Reads "asset" (resource path), "startWhenEnabled" and "restartWhenComplete".
    void Load(const nlohmann::json& properties) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Drops the parsed assets (tests, asset reloads, leaf types registered late).
    static void ClearAssetCache();

private:
    friend class BehaviorTreeSystem;
    bool _readyToTick() const;
    /// Takes the result of a tick of the current instance.
    void _finishTick(TaskStatus result);

    std::string _path;
    std::string _loadError;
    std::shared_ptr<BehaviorTreeInstance> _instance;
    const void* _tickData = nullptr;
    size_t _tickDataBytes = 0;
    bool _behaviorEnabled = false;
    TaskStatus _status = TaskStatus::Inactive;
};

/// Registers BehaviorTree with the template component registry as "BehaviorTree".
void RegisterBehaviorComponents();

}  // namespace engine
