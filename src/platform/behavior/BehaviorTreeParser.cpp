#include "platform/behavior/BehaviorTreeParser.h"

#include <algorithm>
#include <charconv>

namespace engine {

// Decorators that only change what their child answers; they are folded into the child's node.
struct AnswerDecorator {
    std::string_view name;
    TaskStatus onSuccess;
    TaskStatus onFailure;
};

namespace {

struct BuiltIn {
    std::string_view name;
    NodeType type;
    Arity arity;
};

constexpr BuiltIn kBuiltIns[] = {
    {"Sequence", NodeType::Sequence, Arity::Composite},
    {"Fallback", NodeType::Fallback, Arity::Composite},
    {"ReactiveSequence", NodeType::ReactiveSequence, Arity::Composite},
    {"ReactiveFallback", NodeType::ReactiveFallback, Arity::Composite},
    {"Parallel", NodeType::Parallel, Arity::Composite},
    {"Repeat", NodeType::Repeat, Arity::Decorator},
    {"WaitForEvent", NodeType::WaitForEvent, Arity::Decorator},
    {"AlwaysSuccess", NodeType::AlwaysSuccess, Arity::Leaf},
    {"AlwaysFailure", NodeType::AlwaysFailure, Arity::Leaf},
};

constexpr AnswerDecorator kAnswerDecorators[] = {
    {"Inverter", TaskStatus::Failure, TaskStatus::Success},
    {"ForceSuccess", TaskStatus::Success, TaskStatus::Success},
    {"ForceFailure", TaskStatus::Failure, TaskStatus::Failure},
};

// Element names with a meaning of their own in the file format.
constexpr std::string_view kStructuralNames[] = {"root",   "BehaviorTree", "SubTree",
                                                 "Action", "Condition",    "TreeNodesModel"};

const BuiltIn* FindBuiltIn(std::string_view name) {
    for (const BuiltIn& builtIn : kBuiltIns) {
        if (builtIn.name == name) {
            return &builtIn;
        }
    }
    return nullptr;
}

const AnswerDecorator* FindAnswerDecorator(std::string_view name) {
    for (const AnswerDecorator& decorator : kAnswerDecorators) {
        if (decorator.name == name) {
            return &decorator;
        }
    }
    return nullptr;
}

std::vector<pugi::xml_node> ChildElements(const pugi::xml_node& element) {
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : element.children()) {
        if (child.type() == pugi::node_element) {
            children.push_back(child);
        }
    }
    return children;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

}  // namespace

bool IsReservedBehaviorNodeName(std::string_view name) {
    return FindBuiltIn(name) || FindAnswerDecorator(name) ||
           std::find(std::begin(kStructuralNames), std::end(kStructuralNames), name) !=
               std::end(kStructuralNames);
}

BehaviorTreeParser::BehaviorTreeParser(std::string_view text, std::string file)
    : _text(text), _file(std::move(file)), _asset(std::make_shared<BehaviorTreeAsset>()) {
    _asset->file = _file;
    _lineStarts.push_back(0);
    for (size_t i = 0; i < _text.size(); ++i) {
        if (_text[i] == '\n') {
            _lineStarts.push_back(i + 1);
        }
    }
}

std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeParser::Parse() {
    const pugi::xml_parse_result result =
        _document.load_buffer(_text.data(), _text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        _error = _location(result.offset) + ": XML error: " + result.description();
        return nullptr;
    }
    const pugi::xml_node root = _document.document_element();
    if (std::string_view(root.name()) != "root") {
        _fail(root, "the top element must be <root>, not <" + std::string(root.name()) + ">");
        return nullptr;
    }
    if (std::string_view(root.attribute("BTCPP_format").value()) != "4") {
        _fail(root, "<root> needs BTCPP_format=\"4\"");
        return nullptr;
    }
    if (!_collectTrees(root)) {
        return nullptr;
    }
    const pugi::xml_node main = _mainTree(root);
    if (!main) {
        return nullptr;
    }
    _asset->nodes.resize(1);
    _subTreeStack.push_back(main.attribute("ID").value());
    if (!_parseNode(ChildElements(main).front(), 0)) {
        return nullptr;
    }
    _asset->LayOutRunState();
    return _asset;
}

bool BehaviorTreeParser::_collectTrees(const pugi::xml_node& root) {
    for (const pugi::xml_node& element : ChildElements(root)) {
        const std::string_view name = element.name();
        if (name == "TreeNodesModel") {
            continue;
        }
        if (name != "BehaviorTree") {
            return _fail(element, "unexpected element <" + std::string(name) + "> in <root>");
        }
        const std::string_view id = element.attribute("ID").value();
        if (id.empty()) {
            return _fail(element, "<BehaviorTree> needs an ID");
        }
        for (const pugi::xml_node& other : _trees) {
            if (id == other.attribute("ID").value()) {
                return _fail(element, "BehaviorTree " + Quoted(id) + " is defined twice");
            }
        }
        const size_t children = ChildElements(element).size();
        if (children != 1) {
            return _fail(element, "BehaviorTree " + Quoted(id) + " needs exactly one child, has " +
                                      std::to_string(children));
        }
        _trees.push_back(element);
    }
    return true;
}

pugi::xml_node BehaviorTreeParser::_mainTree(const pugi::xml_node& root) {
    const std::string_view wanted = root.attribute("main_tree_to_execute").value();
    if (wanted.empty()) {
        if (_trees.size() == 1) {
            return _trees.front();
        }
        _fail(root,
              "<root> needs main_tree_to_execute when it holds " + std::to_string(_trees.size()) + " trees");
        return {};
    }
    for (const pugi::xml_node& tree : _trees) {
        if (wanted == tree.attribute("ID").value()) {
            return tree;
        }
    }
    _fail(root, "main_tree_to_execute names no BehaviorTree: " + Quoted(wanted));
    return {};
}

bool BehaviorTreeParser::_parseNode(const pugi::xml_node& element, uint32_t slot) {
    const std::string_view name = element.name();
    if (name == "SubTree") {
        return _parseSubTree(element, slot);
    }
    if (name == "Action" || name == "Condition") {
        const std::string_view id = element.attribute("ID").value();
        const BehaviorRegistry::Entry* entry = BehaviorRegistry::Find(id);
        if (!entry) {
            return _fail(element, "unknown " + std::string(name) + " type " + Quoted(id));
        }
        if (entry->condition != (name == "Condition")) {
            return _fail(element, Quoted(id) + " is " + (entry->condition ? "a Condition" : "an Action") +
                                      ", not " + (name == "Condition" ? "a Condition" : "an Action"));
        }
        return _parseLeaf(element, id, *entry, slot);
    }
    if (const AnswerDecorator* decorator = FindAnswerDecorator(name)) {
        return _parseAnswerDecorator(element, *decorator, slot);
    }
    const BuiltIn* builtIn = FindBuiltIn(name);
    if (!builtIn) {
        const BehaviorRegistry::Entry* entry = BehaviorRegistry::Find(name);
        if (!entry) {
            return _fail(element, "unknown node type " + Quoted(name));
        }
        return _parseLeaf(element, name, *entry, slot);
    }
    _asset->nodes[slot].type = builtIn->type;
    return _checkArity(element, builtIn->arity) && _parseChildren(element, slot) &&
           _readSettings(element, _asset->nodes[slot]);
}

bool BehaviorTreeParser::_checkArity(const pugi::xml_node& element, Arity arity) {
    const std::string name = element.name();
    const size_t children = ChildElements(element).size();
    if (arity == Arity::Composite && children == 0) {
        return _fail(element, name + " needs at least one child");
    }
    if (arity == Arity::Decorator && children != 1) {
        return _fail(element, name + " needs exactly one child, has " + std::to_string(children));
    }
    if (arity == Arity::Leaf && children != 0) {
        return _fail(element, name + " takes no children");
    }
    return true;
}

// The child takes the decorator's place, answering what the decorator would have answered.
bool BehaviorTreeParser::_parseAnswerDecorator(const pugi::xml_node& element,
                                               const AnswerDecorator& decorator, uint32_t slot) {
    if (!_checkArity(element, Arity::Decorator) || !_parseNode(ChildElements(element).front(), slot) ||
        !_checkAttributes(element, {"name"})) {
        return false;
    }
    for (uint8_t& answer : _asset->nodes[slot].answers) {
        if (answer == static_cast<uint8_t>(TaskStatus::Success)) {
            answer = static_cast<uint8_t>(decorator.onSuccess);
        } else if (answer == static_cast<uint8_t>(TaskStatus::Failure)) {
            answer = static_cast<uint8_t>(decorator.onFailure);
        }
    }
    return true;
}

bool BehaviorTreeParser::_parseSubTree(const pugi::xml_node& element, uint32_t slot) {
    if (!_checkAttributes(element, {"ID", "name", "_autoremap"})) {
        return false;
    }
    if (!ChildElements(element).empty()) {
        return _fail(element, "SubTree takes no children");
    }
    const std::string_view id = element.attribute("ID").value();
    auto tree = std::find_if(_trees.begin(), _trees.end(), [id](const pugi::xml_node& candidate) {
        return id == candidate.attribute("ID").value();
    });
    if (tree == _trees.end()) {
        return _fail(element, "SubTree names no BehaviorTree: " + Quoted(id));
    }
    if (std::find(_subTreeStack.begin(), _subTreeStack.end(), id) != _subTreeStack.end()) {
        return _fail(element, "SubTree " + Quoted(id) + " contains itself");
    }
    _subTreeStack.push_back(id);
    const bool parsed = _parseNode(ChildElements(*tree).front(), slot);
    _subTreeStack.pop_back();
    return parsed;
}

bool BehaviorTreeParser::_parseLeaf(const pugi::xml_node& element, std::string_view typeName,
                                    const BehaviorRegistry::Entry& entry, uint32_t slot) {
    if (!ChildElements(element).empty()) {
        return _fail(element, Quoted(typeName) + " is a leaf and takes no children");
    }
    BehaviorLeafSpec spec{entry, {std::string(typeName), _location(element), {}}};
    const bool generic = std::string_view(element.name()) != typeName;  // <Action ID="..."> form
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (generic && name == "ID") {
            continue;
        }
        if (name.starts_with('_')) {
            return _fail(element, "scripted attribute " + Quoted(name) + " is not supported");
        }
        spec.source.ports.emplace_back(name, attribute.value());
    }
    BehaviorNode& node = _asset->nodes[slot];
    node.type = NodeType::Leaf;
    node.first = static_cast<int32_t>(_asset->leaves.size());
    _asset->leaves.push_back(std::move(spec));
    return true;
}

bool BehaviorTreeParser::_parseChildren(const pugi::xml_node& element, uint32_t slot) {
    const std::vector<pugi::xml_node> children = ChildElements(element);
    const auto first = static_cast<uint32_t>(_asset->nodes.size());
    _asset->nodes.resize(first + children.size());
    _asset->nodes[slot].firstChild = first;
    _asset->nodes[slot].childCount = static_cast<uint32_t>(children.size());
    for (uint32_t i = 0; i < children.size(); ++i) {
        if (!_parseNode(children[i], first + i)) {
            return false;
        }
    }
    return true;
}

bool BehaviorTreeParser::_readSettings(const pugi::xml_node& element, BehaviorNode& node) {
    switch (node.type) {
        case NodeType::Parallel:
            return _readParallel(element, node);
        case NodeType::Repeat:
            if (!_checkAttributes(element, {"name", "num_cycles"})) {
                return false;
            }
            if (!element.attribute("num_cycles")) {
                return _fail(element, "Repeat needs num_cycles");
            }
            if (!_readInteger(element, "num_cycles", node.first)) {
                return false;
            }
            return node.first >= -1 || _fail(element, "num_cycles must be -1 (endless) or more");
        case NodeType::WaitForEvent: {
            if (!_checkAttributes(element, {"name", "event"})) {
                return false;
            }
            const std::string_view event = element.attribute("event").value();
            if (event.empty()) {
                return _fail(element, "WaitForEvent needs an event name");
            }
            node.first = _eventIndex(event);
            return true;
        }
        default:
            return _checkAttributes(element, {"name"});
    }
}

bool BehaviorTreeParser::_readParallel(const pugi::xml_node& element, BehaviorNode& node) {
    if (!_checkAttributes(element, {"name", "success_count", "failure_count"})) {
        return false;
    }
    int32_t successes = -1;
    int32_t failures = 1;
    if (!_readInteger(element, "success_count", successes) ||
        !_readInteger(element, "failure_count", failures)) {
        return false;
    }
    const auto children = static_cast<int32_t>(node.childCount);
    auto resolve = [children](int32_t count) { return count >= 0 ? count : children + count + 1; };
    node.first = resolve(successes);
    node.second = resolve(failures);
    for (int32_t threshold : {node.first, node.second}) {
        if (threshold < 1 || threshold > children) {
            return _fail(element, "Parallel counts must come to 1.." + std::to_string(children) +
                                      " for its children, not " + std::to_string(threshold));
        }
    }
    return true;
}

bool BehaviorTreeParser::_readInteger(const pugi::xml_node& element, const char* attribute, int32_t& out) {
    const pugi::xml_attribute found = element.attribute(attribute);
    if (!found) {
        return true;
    }
    const std::string_view text = found.value();
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return _fail(element, std::string(attribute) + " must be an integer, not " + Quoted(text));
    }
    out = value;
    return true;
}

bool BehaviorTreeParser::_checkAttributes(const pugi::xml_node& element,
                                          std::initializer_list<std::string_view> allowed) {
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        if (std::find(allowed.begin(), allowed.end(), std::string_view(attribute.name())) == allowed.end()) {
            return _fail(element,
                         std::string(element.name()) + " has no attribute " + Quoted(attribute.name()));
        }
    }
    return true;
}

int32_t BehaviorTreeParser::_eventIndex(std::string_view name) {
    auto& events = _asset->events;
    auto found = std::find(events.begin(), events.end(), name);
    if (found == events.end()) {
        events.emplace_back(name);
        return static_cast<int32_t>(events.size() - 1);
    }
    return static_cast<int32_t>(found - events.begin());
}

std::string BehaviorTreeParser::_location(const pugi::xml_node& node) const {
    return _location(node.offset_debug());
}

std::string BehaviorTreeParser::_location(ptrdiff_t offset) const {
    const auto line = std::upper_bound(_lineStarts.begin(), _lineStarts.end(),
                                       static_cast<size_t>(std::max<ptrdiff_t>(offset, 0))) -
                      _lineStarts.begin();
    return _file + ":" + std::to_string(line);
}

bool BehaviorTreeParser::_fail(const pugi::xml_node& node, const std::string& what) {
    _error = _location(node) + ": " + what;
    return false;
}

}  // namespace engine
