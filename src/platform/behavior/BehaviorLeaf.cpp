/*
 * Gives a behaviour leaf typed access to its ports. A read finds the port by name, takes the value
 * from its blackboard entry or its literal, and converts it; a write goes to the entry alone. A
 * call that fails returns false and leaves the caller's output variable as it was, so a default
 * put there beforehand survives. Problems are logged with the leaf's location in its source,
 * through a flag that all the accessors share.
 */
#include "engine_interfaces/BehaviorTree.h"

#include "engine_interfaces/Log.h"
#include "platform/behavior/BehaviorTreeAsset.h"
#include "platform/behavior/Blackboard.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The value a port holds now: the element's (converted when the tree was read) or its entry's.
const BehaviorValue& ValueOf(const LeafPort& port, const Blackboard& blackboard) {
    // A slot of 0 or more names a blackboard entry; a negative one means the port holds a literal.
    return port.slot >= 0 ? blackboard.Value(static_cast<uint32_t>(port.slot)) : port.literal;
}

std::string EntryOf(const LeafPort& port, const Blackboard& blackboard) {
    return port.slot >= 0 ? " (entry '" + blackboard.Slot(static_cast<uint32_t>(port.slot)).name + "')" : "";
}

}  // namespace

const LeafPort* BehaviorLeaf::_port(std::string_view name, bool output) const {
    const auto& ports = _source->ports;
    const auto found =
        std::find_if(ports.begin(), ports.end(), [name](const LeafPort& port) { return port.name == name; });
    if (found == ports.end()) {
        _warnPort(_source->type + " has no port " + std::string(name));
        return nullptr;
    }
    // An Input port asked for as output gives true != false and is refused, as is an Output port
    // asked for as input. InOut passes both ways.
    if (output != (found->direction != PortDirection::Input) && found->direction != PortDirection::InOut) {
        _warnPort("port " + std::string(name) + " of " + _source->type + " is no " +
                  (output ? "output" : "input"));
        return nullptr;
    }
    return &*found;
}

bool BehaviorLeaf::_readTruth(std::string_view name, bool& out) const {
    const LeafPort* port = _port(name, false);
    if (!port) {
        return false;
    }
    const BehaviorValue& value = ValueOf(*port, *_blackboard);
    const std::optional<bool> truth = BehaviorTruth(value);
    if (!truth) {
        _warnPort("port " + std::string(name) + EntryOf(*port, *_blackboard) + " holds " +
                  DescribeBehaviorValue(value) + ", not true or false");
        return false;
    }
    out = *truth;
    return true;
}

bool BehaviorLeaf::_readNumber(std::string_view name, double& out, bool whole) const {
    const LeafPort* port = _port(name, false);
    if (!port) {
        return false;
    }
    const BehaviorValue& value = ValueOf(*port, *_blackboard);
    const std::optional<double> number = BehaviorNumber(value);
    // With `whole`, 3.0 passes and 3.5 is refused. The value is tested before `out` is touched.
    if (!number || (whole && std::trunc(*number) != *number)) {
        _warnPort("port " + std::string(name) + EntryOf(*port, *_blackboard) + " holds " +
                  DescribeBehaviorValue(value) + ", not " + (whole ? "a whole number" : "a number"));
        return false;
    }
    out = *number;
    return true;
}

bool BehaviorLeaf::_readText(std::string_view name, std::string& out) const {
    const LeafPort* port = _port(name, false);
    if (!port) {
        return false;
    }
    const BehaviorValue& value = ValueOf(*port, *_blackboard);
    // Any value but an empty one can be read as text, so this is the only type check here.
    if (value.IsEmpty()) {
        _warnPort("port " + std::string(name) + EntryOf(*port, *_blackboard) + " holds nothing");
        return false;
    }
    out = BehaviorText(value);
    return true;
}

bool BehaviorLeaf::_writeTruth(std::string_view port, bool value) {
    return _write(port, BehaviorValue::Bool(value));
}

bool BehaviorLeaf::_writeNumber(std::string_view port, double value) {
    return _write(port, BehaviorValue::Number(value));
}

bool BehaviorLeaf::_writeText(std::string_view port, std::string_view value) {
    return _write(port, BehaviorValue::String(std::string(value)));
}

bool BehaviorLeaf::_write(std::string_view name, const BehaviorValue& value) {
    const LeafPort* port = _port(name, true);
    // A port without an entry has nowhere to write to. That is no error in the tree, so it fails
    // without a warning.
    if (!port || port->slot < 0) {
        return false;
    }
    std::string why;
    // The blackboard may refuse the value and says why; the warning adds the port's name.
    if (!_blackboard->Set(static_cast<uint32_t>(port->slot), value, why)) {
        _warnPort("port " + std::string(name) + ": " + why);
        return false;
    }
    return true;
}

// Logs only while _portWarned is unset, so a leaf that is run over and over does not fill the log
// with the same message. A second, different problem is silent too while the flag is set.
void BehaviorLeaf::_warnPort(const std::string& what) const {
    if (!_portWarned) {
        _portWarned = true;
        Log::Error(_source->location + ": " + what);
    }
}

}  // namespace engine
