#pragma once
// Behaviour trees: tree assets run by a component on a game object, built from the runtime's
// nodes and from leaves that game code writes.
//
// Assets are XML files ("Behaviors/<name>.xml") in the version 4 XML tree format
// (BTCPP_format="4"), so they open in tree editors of that format. What is read, exactly:
//
//   <root BTCPP_format="4" main_tree_to_execute="Unit">
//     <include path="UnitBranches.xml"/>
//     <BehaviorTree ID="Unit">
//       <Parallel>
//         <Sequence> <DeathCheck/> <DeathTask/> </Sequence>
//         <KeepRunningUntilFailure>
//           <WaitForEvent event="Move"> <MoveTask/> </WaitForEvent>
//         </KeepRunningUntilFailure>
//         <SubTree ID="Combat" target="{enemy}" _autoremap="true"/>
//       </Parallel>
//     </BehaviorTree>
//     <TreeNodesModel> ... </TreeNodesModel>
//   </root>
//
// File structure:
//   - <include path="..."/> reads another file of trees relative to the including file's folder;
//     the path must stay under the resource root and goes through the same confinement as every
//     resource (no absolute paths, no "..", no links leading out). A file is read once however
//     often it is included. ros_pkg is not supported.
//   - The main tree is the one the caller names (SetExternalBehavior), else the one
//     main_tree_to_execute names, else the main file's only tree, which may then have no ID.
//   - <TreeNodesModel> declares nodes as editors show them: its port defaults count for ports
//     an element leaves out (SubTrees and leaves); what it says of a registered leaf must match
//     it (kind and port names). Other entries are passed over.
//   - Metadata is read and changes nothing: `name`, `_uid` and `_description` on every node,
//     `_fullpath` on SubTree, extra attributes of <root> and <BehaviorTree>. Comments too.
//
// Nodes (elements named by type, or the generic forms <Control ID="Sequence">,
// <Decorator ID="Inverter">, <Action ID="AlwaysSuccess">, <Condition ID="ScriptCondition">):
//   Controls: Sequence, Fallback (resume at the running child), SequenceWithMemory (a failed
//     child is where the next run starts, even after a halt), AsyncSequence, AsyncFallback
//     (hand the frame back after each child that finished at once), ReactiveSequence,
//     ReactiveFallback (ask every child again at every tick; a change halts the running child),
//     Parallel (success_count -1, failure_count 1; a negative count n means children + n + 1),
//     ParallelAll (max_failures 1), IfThenElse, WhileDoElse, TryCatch (catch_on_halt false),
//     Switch2 to Switch6 (variable, case_1..case_N; the last child is the default).
//   Decorators: Inverter, ForceSuccess, ForceFailure, Repeat (num_cycles), RetryUntilSuccessful
//     (num_attempts; -1 endless for both; a child that finished at once starts its next cycle
//     at the next tick, one that had been running at once), KeepRunningUntilFailure, Timeout
//     (msec), Delay (delay_msec), RunOnce (then_skip true), Precondition (if, else FAILURE),
//     LoopInt, LoopBool, LoopDouble, LoopString (queue "1;2;3" or an entry, value, if_empty
//     SUCCESS), SkipUnlessUpdated, WaitValueUpdate (entry), and WaitForEvent (event), which is
//     this runtime's own: Running until the tree receives the event (SendEvent), then its child.
//   Actions: AlwaysSuccess, AlwaysFailure, Sleep (msec), Script (code), SetBlackboard (value,
//     output_key), UnsetBlackboard (key), WasEntryUpdated (entry); conditions: ScriptCondition
//     (code); and every leaf type registered in BehaviorRegistry.
//   Timeout, Delay and Sleep count scaled game time, so they stop while the game is paused.
//   <SubTree ID="Other"/> puts the tree "Other" in its place.
//   Nothing else is read: any other node type (a manual selector, a node of another program's
//   plugins) is a load error. A port holds a bool, a number or a text (PortType), never a
//   structured value; the types a <TreeNodesModel> gives its ports are passed over.
//
// Ports and the blackboard: each tree has a blackboard of typed entries. A port written
// "{key}" reads or writes the entry `key` ("{=}": the entry of the port's own name); other
// text is the value (for an output: the entry's name). Entries take the type of the ports that
// use them, and ports of two types on one entry are a load error. A SubTree has entries of its
// own: its attributes tie them to the parent's (`name="{key}"`, `{=}`) or give them a value,
// and `_autoremap="true"` ties all other names but those starting with '_'; "@key" is the main
// tree's entry.
//
// Scripts (BehaviorScript.h in the runtime has the language: := = += -= *= /=, + - * / ..,
// comparisons, && || !, & | ^ ~, ?:, texts in quotes, enum names registered by the game) run
// in Script, ScriptCondition and Precondition, and in the attributes every node may carry:
// `_failureIf`, `_successIf`, `_skipIf` and `_while` before a node starts (the first that holds
// decides; `_while` also ends a running node, which is then Skipped), `_onSuccess`,
// `_onFailure` and `_post` after it finished, `_onHalted` when it is halted.
//
// A load error (missing file, bad XML, unknown node type or attribute, wrong number of
// children, a port whose value is no value of its type, ports of two types on one entry, a
// bad script, an unknown or recursive SubTree, a bad include) names the file and line, and the
// tree is not loaded; a tree that is given such an asset logs the error. A problem found while
// ticking (an entry that holds nothing or a value of another type, a script that cannot run)
// is logged once per node with its file and line, and that node fails.
//
// Ticking: every enabled tree ticks its root once per frame, after the components' Update and
// the routines, in the order the trees' components woke. A tick looks up no names, and trees
// without scripts or text entries allocate nothing. Set-up: register the leaf types and enum
// names, and RegisterBehaviorComponents(), at start-up; the frame system that ticks the trees
// of a world is made with its first tree and destroyed with that world.

#include "engine_interfaces/Component.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class BehaviorTree;
class Blackboard;
class GameObject;
struct BehaviorNodeSource;
struct BehaviorValue;
struct LeafPort;

/// Result of one tick. Inactive is the runtime's own value for a node or tree that is not
/// running; Skipped that of a node passed over by a precondition (`_skipIf`, `_while`), which
/// the composites above it pass over too. A leaf answers neither.
enum class TaskStatus { Inactive, Success, Failure, Running, Skipped };

/// The type of a port, and of the blackboard entry that a `{key}` port shares with others.
/// Entries keep their type: a value written to one is converted or refused.
enum class PortType : uint8_t {
    Any,     ///< whatever is written
    Bool,    ///< true / false
    Int,     ///< a whole number (or the name of an enum registered with RegisterEnum)
    Double,  ///< a number
    String,  ///< text
};

enum class PortDirection : uint8_t { Input, Output, InOut };

/// A port a leaf type declares: a static `std::vector<BehaviorPort> ProvidedPorts()` of the
/// leaf class, read when it is registered. Elements may write only declared ports.
struct BehaviorPort {
    PortDirection direction = PortDirection::Input;
    PortType type = PortType::Any;
    std::string name;
    /// Used when the element does not write the port: a value, "{key}" or "{=}" (the entry of
    /// the port's own name). An input without one must be written.
    std::optional<std::string> defaultValue;
    std::string description;

    static BehaviorPort Input(std::string name, PortType type, std::optional<std::string> defaultValue = {},
                              std::string description = {}) {
        return {PortDirection::Input, type, std::move(name), std::move(defaultValue), std::move(description)};
    }
    static BehaviorPort Output(std::string name, PortType type, std::optional<std::string> defaultValue = {},
                               std::string description = {}) {
        return {PortDirection::Output, type, std::move(name), std::move(defaultValue),
                std::move(description)};
    }
};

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

    /// The value of input port `port` as T (bool, an integer type, float, double or
    /// std::string): the element's text (checked when the tree loaded), or the blackboard entry
    /// it names. None when the entry holds nothing or a value that is no T (logged once per
    /// leaf, with file and line). A read compares port names; a port that cannot change (no
    /// `{key}`) is best read once in OnAwake.
    template <class T>
    std::optional<T> GetInput(std::string_view port) const;
    /// Writes `value` (bool, an integer type, float, double or text) to the entry output port
    /// `port` names. False when the port names no entry (not written, no default) or the
    /// entry's type refuses the value (logged once per leaf).
    template <class T>
    bool SetOutput(std::string_view port, const T& value);

protected:
    BehaviorLeaf() = default;

private:
    friend class BehaviorTreeInstance;
    bool _readTruth(std::string_view port, bool& out) const;
    bool _readNumber(std::string_view port, double& out, bool whole) const;
    bool _readText(std::string_view port, std::string& out) const;
    bool _writeTruth(std::string_view port, bool value);
    bool _writeNumber(std::string_view port, double value);
    bool _writeText(std::string_view port, std::string_view value);
    bool _write(std::string_view port, const BehaviorValue& value);
    const LeafPort* _port(std::string_view name, bool output) const;
    void _warnPort(const std::string& what) const;

    GameObject* _owner = nullptr;
    BehaviorTree* _tree = nullptr;
    const BehaviorNodeSource* _source = nullptr;
    Blackboard* _blackboard = nullptr;
    mutable bool _portWarned = false;
};

template <class T>
std::optional<T> BehaviorLeaf::GetInput(std::string_view port) const {
    if constexpr (std::is_same_v<T, bool>) {
        bool value = false;
        return _readTruth(port, value) ? std::optional<T>(value) : std::nullopt;
    } else if constexpr (std::is_integral_v<T>) {
        double value = 0;
        if (!_readNumber(port, value, true)) {
            return std::nullopt;
        }
        if (value < static_cast<double>(std::numeric_limits<T>::min()) ||
            value > static_cast<double>(std::numeric_limits<T>::max())) {
            _warnPort("port " + std::string(port) + " is out of range");
            return std::nullopt;
        }
        return static_cast<T>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        double value = 0;
        return _readNumber(port, value, false) ? std::optional<T>(static_cast<T>(value)) : std::nullopt;
    } else {
        static_assert(std::is_same_v<T, std::string>, "ports read as bool, numbers or std::string");
        std::string value;
        return _readText(port, value) ? std::optional<T>(std::move(value)) : std::nullopt;
    }
}

template <class T>
bool BehaviorLeaf::SetOutput(std::string_view port, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return _writeTruth(port, value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return _writeNumber(port, static_cast<double>(value));
    } else {
        static_assert(std::is_convertible_v<const T&, std::string_view>, "ports hold bool, numbers or text");
        return _writeText(port, value);
    }
}

/// A leaf that only tests. Answering Running is a fault: logged once and read as Failure.
class BehaviorCondition : public BehaviorLeaf {};

/// A leaf that acts; it may answer Running and be halted.
class BehaviorAction : public BehaviorLeaf {};

/// Leaf types and enum names, filled at start-up by explicit registration functions of the
/// game. Assets are checked against it when they load, so register before loading trees.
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
        std::vector<BehaviorPort> ports;
    };

    /// Registers T (a BehaviorCondition or BehaviorAction, with the ports of its static
    /// ProvidedPorts() when it has one) as `typeName`. Returns false (logged) when the name is
    /// a built-in node type or already names another leaf type, or a port is declared twice;
    /// registering the same type under the same name again is accepted.
    template <class T>
    static bool Register(std::string typeName) {
        static_assert(std::is_base_of_v<BehaviorCondition, T> || std::is_base_of_v<BehaviorAction, T>,
                      "leaves derive from BehaviorCondition or BehaviorAction");
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a tree's leaves share one block");
        Entry entry{&Make<T>, sizeof(T), alignof(T), std::is_base_of_v<BehaviorCondition, T>, {}};
        if constexpr (requires { T::ProvidedPorts(); }) {
            entry.ports = T::ProvidedPorts();
        }
        return Register(std::move(typeName), entry);
    }
    static bool Register(std::string typeName, const Entry& entry);
    /// The entry of `typeName`, or null.
    static const Entry* Find(std::string_view typeName);

    /// Registers `name` for `value` in scripts and in Int ports ("BIDTank" for 2). Returns
    /// false (logged) when the name is taken by another value or is no identifier
    /// (letters, digits and '_', not starting with a digit).
    static bool RegisterEnum(std::string name, int64_t value);
    /// The value of enum name `name`, or none.
    static std::optional<int64_t> FindEnum(std::string_view name);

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
    /// and cached) with its tree `mainTree` at the root (empty: the one the file names, or its
    /// only tree) and makes this tree's leaves. A running tree is halted and continues with the
    /// new asset from its root. Returns false when the asset cannot be loaded (logged, and kept
    /// in LoadError()); the tree then has no asset and does nothing.
    bool SetExternalBehavior(const std::string& path, const std::string& mainTree = {});
    /// Resource path of the asset; empty when none is set.
    const std::string& ExternalBehaviorPath() const { return _path; }
    /// The main tree asked for with the asset; empty for the file's own.
    const std::string& MainTree() const { return _mainTree; }
    /// Why the last SetExternalBehavior() failed, with file and line where the file is
    /// malformed; empty after a success or when no asset was asked for.
    const std::string& LoadError() const { return _loadError; }
    /// Loads and caches the asset at `path` as SetExternalBehavior() does, for a check before
    /// any tree runs it: empty when it loads, otherwise why not. Nothing is logged.
    static std::string CheckAsset(const std::string& path, const std::string& mainTree = {});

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

    /// Reads "asset" (resource path), "mainTree" (a tree ID), "startWhenEnabled" and
    /// "restartWhenComplete".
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
    std::string _mainTree;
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
