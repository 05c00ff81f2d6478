#include "platform/behavior/BehaviorTreeParser.h"

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

// Element names with a meaning of their own in the file format.
constexpr std::string_view kStructuralNames[] = {"root",    "BehaviorTree", "SubTree",
                                                 "Action",  "Condition",    "Decorator",
                                                 "Control", "include",      "TreeNodesModel"};

// Attributes every node may carry that change nothing in a tick: an editor's bookkeeping.
constexpr std::string_view kMetadataAttributes[] = {"name", "_uid", "_description"};

// SubTrees are expanded in place, so a file that uses one tree many times over many levels
// would grow without end; no real tree comes near this.
constexpr size_t kMaxNodes = 50000;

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

bool IsMetadata(std::string_view attribute) {
    return std::find(std::begin(kMetadataAttributes), std::end(kMetadataAttributes), attribute) !=
           std::end(kMetadataAttributes);
}

std::string ChildCountRule(uint8_t least, uint8_t most) {
    if (least == most) {
        return least == 1 ? "exactly one child" : "exactly " + std::to_string(least) + " children";
    }
    if (most == kAnyChildren) {
        return least == 1 ? "at least one child" : "at least " + std::to_string(least) + " children";
    }
    return std::to_string(least) + " or " + std::to_string(most) + " children";
}

NodeKind KindOfLeaf(const BehaviorRegistry::Entry& entry) {
    return entry.condition ? NodeKind::Condition : NodeKind::Action;
}

std::string WithArticle(NodeKind kind) {
    return (kind == NodeKind::Action ? "an " : "a ") + std::string(NodeKindName(kind));
}

}  // namespace

bool IsReservedBehaviorNodeName(std::string_view name) {
    return FindBuiltInNode(name) || std::find(std::begin(kStructuralNames), std::end(kStructuralNames),
                                              name) != std::end(kStructuralNames);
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
        _document.load_buffer_inplace(_text.data(), _text.size(), pugi::parse_default, pugi::encoding_utf8);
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
    if (_asset->nodes.size() > kMaxNodes) {
        return _fail(element, "the tree has more than " + std::to_string(kMaxNodes) + " nodes");
    }
    if (std::string_view(element.name()) == "SubTree") {
        return _parseSubTree(element, slot);
    }
    NodeElement node;
    if (!_identify(element, node)) {
        return false;
    }
    return node.builtIn ? _parseBuiltIn(node, slot) : _parseLeaf(node, slot);
}

// <Name .../> or the generic form <Kind ID="Name" .../>, where the kind must be the node's own.
bool BehaviorTreeParser::_identify(const pugi::xml_node& element, NodeElement& out) {
    const std::string_view elementName = element.name();
    std::optional<NodeKind> written;
    for (NodeKind kind : {NodeKind::Control, NodeKind::Decorator, NodeKind::Action, NodeKind::Condition}) {
        if (elementName == NodeKindName(kind)) {
            written = kind;
        }
    }
    out.element = element;
    out.generic = written.has_value();
    out.typeName = out.generic ? std::string_view(element.attribute("ID").value()) : elementName;
    out.builtIn = FindBuiltInNode(out.typeName);
    out.leaf = out.builtIn ? nullptr : BehaviorRegistry::Find(out.typeName);
    if (!out.builtIn && !out.leaf) {
        return _fail(element, out.generic
                                  ? "unknown " + std::string(elementName) + " type " + Quoted(out.typeName)
                                  : "unknown node type " + Quoted(out.typeName));
    }
    const NodeKind actual = out.builtIn ? out.builtIn->kind : KindOfLeaf(*out.leaf);
    if (written && *written != actual) {
        return _fail(element,
                     Quoted(out.typeName) + " is " + WithArticle(actual) + ", not " + WithArticle(*written));
    }
    return true;
}

bool BehaviorTreeParser::_checkArity(const NodeElement& node) {
    const size_t children = ChildElements(node.element).size();
    const uint8_t least = node.builtIn ? node.builtIn->minChildren : 0;
    const uint8_t most = node.builtIn ? node.builtIn->maxChildren : 0;
    if (children >= least && (most == kAnyChildren || children <= most)) {
        return true;
    }
    const std::string name(node.typeName);
    if (!node.builtIn) {
        return _fail(node.element, Quoted(name) + " is a leaf and takes no children");
    }
    if (most == 0) {
        return _fail(node.element, name + " takes no children");
    }
    if (most == kAnyChildren && children == 0) {
        return _fail(node.element, name + " needs " + ChildCountRule(least, most));
    }
    return _fail(node.element,
                 name + " needs " + ChildCountRule(least, most) + ", has " + std::to_string(children));
}

bool BehaviorTreeParser::_parseBuiltIn(const NodeElement& node, uint32_t slot) {
    if (!_checkArity(node) || !_checkAttributes(node)) {
        return false;
    }
    if (node.builtIn->type == NodeType::PassThrough) {
        return _parseAnswerDecorator(node, slot);
    }
    _asset->nodes[slot].type = node.builtIn->type;
    if (!_parseChildren(node.element, slot)) {
        return false;
    }
    return _readPorts(node, _asset->nodes[slot]);
}

// The child takes the decorator's place, answering what the decorator would have answered.
bool BehaviorTreeParser::_parseAnswerDecorator(const NodeElement& node, uint32_t slot) {
    if (!_parseNode(ChildElements(node.element).front(), slot)) {
        return false;
    }
    for (uint8_t& answer : _asset->nodes[slot].answers) {
        if (answer == static_cast<uint8_t>(TaskStatus::Success)) {
            answer = static_cast<uint8_t>(node.builtIn->onSuccess);
        } else if (answer == static_cast<uint8_t>(TaskStatus::Failure)) {
            answer = static_cast<uint8_t>(node.builtIn->onFailure);
        }
    }
    return true;
}

bool BehaviorTreeParser::_parseSubTree(const pugi::xml_node& element, uint32_t slot) {
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        if (name != "ID" && name != "_autoremap" && name != "_fullpath" && !IsMetadata(name)) {
            return _fail(attribute, element, "SubTree has no attribute " + Quoted(name));
        }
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

bool BehaviorTreeParser::_parseLeaf(const NodeElement& node, uint32_t slot) {
    if (!_checkArity(node)) {
        return false;
    }
    BehaviorLeafSpec spec{*node.leaf, {std::string(node.typeName), _location(node.element), {}}};
    for (const pugi::xml_attribute& attribute : node.element.attributes()) {
        const std::string_view name = attribute.name();
        if ((node.generic && name == "ID") || IsMetadata(name)) {
            continue;
        }
        if (name.starts_with('_')) {
            return _fail(attribute, node.element, "scripted attribute " + Quoted(name) + " is not supported");
        }
        spec.source.ports.emplace_back(name, attribute.value());
    }
    BehaviorNode& out = _asset->nodes[slot];
    out.type = NodeType::Leaf;
    out.first = static_cast<int32_t>(_asset->leaves.size());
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

bool BehaviorTreeParser::_readPorts(const NodeElement& node, BehaviorNode& out) {
    const std::span<const BuiltInPort> ports = node.builtIn->ports;
    switch (out.type) {
        case NodeType::Parallel:
            return _readParallel(node, out);
        case NodeType::ParallelAll:
            return _readParallelAll(node, out);
        case NodeType::Switch:
            return _readSwitch(node, out);
        case NodeType::Repeat:
        case NodeType::RetryUntilSuccessful:
            if (!_readInteger(node, ports[0], out.first)) {
                return false;
            }
            return out.first >= -1 ||
                   _fail(node.element, std::string(ports[0].name) + " must be -1 (endless) or more");
        case NodeType::Timeout:
        case NodeType::Delay:
        case NodeType::Sleep:
            return _readInteger(node, ports[0], out.first);
        case NodeType::RunOnce:
        case NodeType::TryCatch:
            return _readBool(node, ports[0], out.first);
        case NodeType::WaitForEvent: {
            std::string_view event;
            if (!_portText(node, ports[0], event)) {
                return false;
            }
            out.first = _eventIndex(event);
            return true;
        }
        default:
            return true;
    }
}

// The attribute's text, or the port's default; false (an error) when a required port is absent.
bool BehaviorTreeParser::_portText(const NodeElement& node, const BuiltInPort& port, std::string_view& text) {
    const pugi::xml_attribute attribute = node.element.attribute(std::string(port.name).c_str());
    text = attribute ? attribute.value() : port.defaultValue;
    if (port.type == BuiltInPortType::Event && text.empty()) {
        return _fail(attribute, node.element, std::string(node.typeName) + " needs an event name");
    }
    return attribute || !port.required ||
           _fail(node.element, std::string(node.typeName) + " needs " + std::string(port.name));
}

bool BehaviorTreeParser::_readInteger(const NodeElement& node, const BuiltInPort& port, int32_t& out) {
    std::string_view text;
    if (!_portText(node, port, text)) {
        return false;
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const pugi::xml_attribute attribute = node.element.attribute(std::string(port.name).c_str());
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return _fail(attribute, node.element,
                     std::string(port.name) + " must be an integer, not " + Quoted(text));
    }
    if (port.type == BuiltInPortType::Msec && value < 0) {
        return _fail(attribute, node.element, std::string(port.name) + " must be 0 or more milliseconds");
    }
    out = value;
    return true;
}

bool BehaviorTreeParser::_readBool(const NodeElement& node, const BuiltInPort& port, int32_t& out) {
    std::string_view text;
    if (!_portText(node, port, text)) {
        return false;
    }
    for (std::string_view truth : {"true", "True", "TRUE", "1"}) {
        if (text == truth) {
            out = 1;
            return true;
        }
    }
    for (std::string_view falsehood : {"false", "False", "FALSE", "0"}) {
        if (text == falsehood) {
            out = 0;
            return true;
        }
    }
    return _fail(node.element.attribute(std::string(port.name).c_str()), node.element,
                 std::string(port.name) + " must be true or false, not " + Quoted(text));
}

bool BehaviorTreeParser::_readParallel(const NodeElement& node, BehaviorNode& out) {
    int32_t successes = 0;
    int32_t failures = 0;
    if (!_readInteger(node, node.builtIn->ports[0], successes) ||
        !_readInteger(node, node.builtIn->ports[1], failures)) {
        return false;
    }
    const auto children = static_cast<int32_t>(out.childCount);
    auto resolve = [children](int32_t count) { return count >= 0 ? count : children + count + 1; };
    out.first = resolve(successes);
    out.second = resolve(failures);
    out.flags |= successes < 0 ? BehaviorNode::kNegativeSuccessCount : 0;
    for (int32_t threshold : {out.first, out.second}) {
        if (threshold < 1 || threshold > children) {
            return _fail(node.element, "Parallel counts must come to 1.." + std::to_string(children) +
                                           " for its children, not " + std::to_string(threshold));
        }
    }
    return true;
}

bool BehaviorTreeParser::_readParallelAll(const NodeElement& node, BehaviorNode& out) {
    int32_t failures = 0;
    if (!_readInteger(node, node.builtIn->ports[0], failures)) {
        return false;
    }
    const auto children = static_cast<int32_t>(out.childCount);
    out.first = failures >= 0 ? failures : children + failures + 1;
    if (out.first < 1 || out.first > children) {
        return _fail(node.element, "max_failures must come to 1.." + std::to_string(children) +
                                       " for its children, not " + std::to_string(out.first));
    }
    return true;
}

bool BehaviorTreeParser::_readSwitch(const NodeElement& node, BehaviorNode& out) {
    out.texts = static_cast<uint32_t>(_asset->texts.size());
    for (const BuiltInPort& port : node.builtIn->ports) {
        const pugi::xml_attribute attribute = node.element.attribute(std::string(port.name).c_str());
        _asset->texts.emplace_back(attribute.value());
        _asset->given.push_back(attribute ? 1 : 0);
    }
    return true;
}

bool BehaviorTreeParser::_checkAttributes(const NodeElement& node) {
    const std::span<const BuiltInPort> ports = node.builtIn->ports;
    for (const pugi::xml_attribute& attribute : node.element.attributes()) {
        const std::string_view name = attribute.name();
        const bool isPort = std::any_of(ports.begin(), ports.end(),
                                        [name](const BuiltInPort& port) { return port.name == name; });
        if (!isPort && !IsMetadata(name) && !(node.generic && name == "ID")) {
            return _fail(attribute, node.element,
                         std::string(node.typeName) + " has no attribute " + Quoted(name));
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

std::string BehaviorTreeParser::_location(const pugi::xml_attribute& attribute,
                                          const pugi::xml_node& element) const {
    const char* name = attribute.name();
    if (attribute && name >= _text.data() && name < _text.data() + _text.size()) {
        return _location(name - _text.data());
    }
    return _location(element);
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

bool BehaviorTreeParser::_fail(const pugi::xml_attribute& attribute, const pugi::xml_node& element,
                               const std::string& what) {
    _error = _location(attribute, element) + ": " + what;
    return false;
}

}  // namespace engine
