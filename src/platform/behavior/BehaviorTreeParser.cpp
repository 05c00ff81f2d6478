/*
 * Reads a behavior tree XML file and those it includes, and expands its main tree into one flat
 * BehaviorTreeAsset. Reading comes first and gathers trees and models of every file, so names can
 * be looked up in any order; expansion then walks the XML downwards, filling node slots that the
 * parent has set aside. Names of blackboard entries are resolved through _layout in the scope of
 * the tree being expanded, so scopes are entered and left in step with SubTrees. Functions that
 * return bool report failure by leaving one message with file and line in _error, and the first
 * failure ends the parse.
 */
#include "platform/behavior/BehaviorTreeParser.h"

#include "engine_interfaces/Resources.h"
#include "platform/behavior/BehaviorScriptParser.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>

namespace engine {
namespace {

// Element names with a meaning of their own in the file format.
constexpr std::string_view kStructuralNames[] = {"root",    "BehaviorTree", "SubTree",
                                                 "Action",  "Condition",    "Decorator",
                                                 "Control", "include",      "TreeNodesModel"};

// Attributes every node may carry that change nothing in a tick: an editor's bookkeeping.
constexpr std::string_view kMetadataAttributes[] = {"name", "_uid", "_description"};

// The scripts every node may carry, and where each goes.
constexpr std::pair<std::string_view, uint32_t BehaviorConditions::*> kConditionAttributes[] = {
    {"_failureIf", &BehaviorConditions::failureIf}, {"_successIf", &BehaviorConditions::successIf},
    {"_skipIf", &BehaviorConditions::skipIf},       {"_while", &BehaviorConditions::whileTrue},
    {"_onSuccess", &BehaviorConditions::onSuccess}, {"_onFailure", &BehaviorConditions::onFailure},
    {"_post", &BehaviorConditions::post},           {"_onHalted", &BehaviorConditions::onHalted},
};

// SubTrees are expanded in place, so a file that uses one tree many times over many levels
// would grow without end; and reading and ticking a tree go down its levels one call each. No
// real tree comes near these.
constexpr size_t kMaxNodes = 50000;
// Counted in nested _parseNode calls, not in finished nodes: a SubTree uses one level for its
// element and one for the root of the tree it names, though both share a slot.
constexpr int kMaxDepth = 200;

// Leaves out comments and text, so child counts and positions mean elements. The nodes are light
// handles into the parsed document and stay good as long as its SourceFile lives.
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

bool IsCondition(std::string_view attribute) {
    return std::any_of(std::begin(kConditionAttributes), std::end(kConditionAttributes),
                       [attribute](const auto& condition) { return condition.first == attribute; });
}

// Metadata and conditions: what any element may carry beside its ports.
bool IsMetadata(std::string_view attribute) {
    return std::find(std::begin(kMetadataAttributes), std::end(kMetadataAttributes), attribute) !=
               std::end(kMetadataAttributes) ||
           IsCondition(attribute);
}

// Asks whether such an attribute is written, not what it holds: an empty _skipIf counts too. _wrap
// depends on this answer, so that it matches what _readConditions will do with the same element.
bool HasConditions(const pugi::xml_node& element) {
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        if (IsCondition(attribute.name())) {
            return true;
        }
    }
    return false;
}

// Wording for messages, from the narrowest case to the widest: 1 and 1 give "exactly one child", 1
// and kAnyChildren give "at least one child", 2 and 3 give "2 or 3 children". The last form suits
// two neighbouring counts.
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

// A leaf registered under a built-in name, a kind name or SubTree could not be written as an
// element of its own name: _parseElement and _identify take these meanings before they ask the
// registry.
bool IsReservedBehaviorNodeName(std::string_view name) {
    return FindBuiltInNode(name) || std::find(std::begin(kStructuralNames), std::end(kStructuralNames),
                                              name) != std::end(kStructuralNames);
}

// _layout is built from the asset's slots, so _asset must be declared before it in the class:
// members are initialised in the order of their declaration.
BehaviorTreeParser::BehaviorTreeParser(std::string_view text, std::string file)
    : _asset(std::make_shared<BehaviorTreeAsset>()), _layout(_asset->slots) {
    // Copied here because the next line moves the label away. The main file becomes the first of
    // _files, which _files.front() relies on throughout.
    _asset->file = file;
    _addFile(std::move(file), std::string(text));
}

// Each file sits behind a unique_ptr so that its address holds while includes add more files:
// _readFile keeps a reference to the outer file during that time. Line starts must be taken before
// the XML is parsed, because parsing in place rewrites the text. For "a\nbc\n" they are 0, 2 and
// 5.
BehaviorTreeParser::SourceFile& BehaviorTreeParser::_addFile(std::string label, std::string text) {
    auto file = std::make_unique<SourceFile>();
    file->label = std::move(label);
    file->text = std::move(text);
    file->lineStarts.push_back(0);
    for (size_t i = 0; i < file->text.size(); ++i) {
        if (file->text[i] == '\n') {
            file->lineStarts.push_back(i + 1);
        }
    }
    _files.push_back(std::move(file));
    return *_files.back();
}

// Good for one call: the text is parsed in place and the main tree stays on the stack of open
// trees. A null result means that _error holds the reason. The main tree has exactly one child
// element, which _addTree has checked, so taking the front of its children needs no test here.
std::shared_ptr<const BehaviorTreeAsset> BehaviorTreeParser::Parse(std::string_view mainTree) {
    if (!_readFile(*_files.front())) {
        return nullptr;
    }
    const pugi::xml_node main = _mainTree(mainTree);
    if (!main) {
        return nullptr;
    }
    // Slot 0 is the root's and must exist first, since _parseNode fills a slot and does not add
    // it. Nodes and locations grow together throughout, so that one index serves both.
    _asset->nodes.resize(1);
    _asset->locations.resize(1);
    // The main tree counts as open too, so a SubTree further down that names it is refused as
    // containing itself.
    _subTreeStack.push_back(main.attribute("ID").value());
    _layout.Enter(_subTreeStack.back(), false);
    if (!_parseNode(ChildElements(main).front(), 0)) {
        return nullptr;
    }
    // Waits until the whole tree is expanded, because ports and scripts resolve and declare
    // entries up to the last node.
    if (!_layout.Finish(_error)) {
        return nullptr;
    }
    // Comes last, when no node, leaf or event can be added that the layout would miss.
    _asset->LayOutRunState();
    return _asset;
}

// Reads a file's trees and model, and the files it includes, before any tree is expanded: a
// SubTree may name a tree defined further down or in another file.
bool BehaviorTreeParser::_readFile(SourceFile& file) {
    // Parsing in place leaves node and attribute names pointing into file.text, and _location for
    // attributes finds its file by that. So the text must not be changed or moved from here on.
    // Naming UTF-8 keeps pugixml from converting into a buffer of its own.
    const pugi::xml_parse_result result = file.document.load_buffer_inplace(
        file.text.data(), file.text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        _error = _location(file, result.offset) + ": XML error: " + result.description();
        return false;
    }
    const pugi::xml_node root = file.document.document_element();
    if (std::string_view(root.name()) != "root") {
        return _fail(root, "the top element must be <root>, not <" + std::string(root.name()) + ">");
    }
    // Holds for included files as well. A missing attribute reads as an empty string and is
    // refused in the same way.
    if (std::string_view(root.attribute("BTCPP_format").value()) != "4") {
        return _fail(root, "<root> needs BTCPP_format=\"4\"");
    }
    // Elements are handled as they stand, so an included file is read completely, its own includes
    // too, before the element after the include.
    for (const pugi::xml_node& element : ChildElements(root)) {
        const std::string_view name = element.name();
        if (name == "include") {
            if (!_include(element, file)) {
                return false;
            }
        } else if (name == "TreeNodesModel") {
            if (!_readModel(element)) {
                return false;
            }
        } else if (name != "BehaviorTree") {
            return _fail(element, "unexpected element <" + std::string(name) + "> in <root>");
        } else if (!_addTree(element, &file == _files.front().get())) {
            return false;
        }
    }
    return true;
}

// An include names a file relative to the folder of the file that includes it, which must lie
// under the resource root; a file already read is not read again.
bool BehaviorTreeParser::_include(const pugi::xml_node& element, const SourceFile& from) {
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        if (std::string_view(attribute.name()) != "path") {
            return _fail(attribute, element, "include has no attribute " + Quoted(attribute.name()));
        }
    }
    const std::string_view written = element.attribute("path").value();
    if (written.empty()) {
        return _fail(element, "include needs a path");
    }
    const std::filesystem::path relative(written);
    // Normalising first gives one file one label however it is reached, which the search below
    // needs. From "ai/guard.xml" the path "../common/moves.xml" becomes "common/moves.xml", while
    // "../../moves.xml" becomes "../moves.xml" and is refused. An absolute path is asked about
    // separately, because joining it would drop the folder in front.
    const std::string resolved =
        (std::filesystem::path(from.label).parent_path() / relative).lexically_normal().generic_string();
    if (relative.is_absolute() || resolved.starts_with("..") || !Resources::IsSafeRelativePath(resolved)) {
        return _fail(element, "include path " + Quoted(written) + " leads out of the resource folder");
    }
    // A file is put in _files before it is read, so files that include each other end here: the
    // one still being read is found and skipped.
    for (const auto& file : _files) {
        if (file->label == resolved) {
            return true;
        }
    }
    std::optional<ResourceFile> loaded = Resources::Shared().Load(resolved, ResourceKind::File);
    if (!loaded) {
        return _fail(element, "included file " + Quoted(resolved) + " cannot be read");
    }
    return _readFile(_addFile(resolved, std::move(loaded->Bytes)));
}

// A tree without an ID is the main file's only tree, which nothing else can name.
bool BehaviorTreeParser::_addTree(const pugi::xml_node& element, bool inMainFile) {
    // A missing ID and an empty one look the same here.
    const std::string_view id = element.attribute("ID").value();
    if (id.empty()) {
        // Counts the trees written in this file, this one included. Two trees with one of them
        // unnamed are refused, as is an unnamed tree in an included file, so at most one unnamed
        // tree gets into _trees.
        size_t trees = 0;
        for (const pugi::xml_node& sibling : element.parent().children("BehaviorTree")) {
            trees += sibling ? 1 : 0;
        }
        if (!inMainFile || trees != 1) {
            return _fail(element, "<BehaviorTree> needs an ID");
        }
    }
    // IDs share one space over the main file and its includes, because a SubTree names a tree
    // without saying which file it is in.
    for (const pugi::xml_node& other : _trees) {
        if (id == other.attribute("ID").value()) {
            return _fail(element, "BehaviorTree " + Quoted(id) + " is defined twice");
        }
    }
    const size_t children = ChildElements(element).size();
    // Parse and _parseSubTree take the front of the children without looking, and rely on this
    // check.
    if (children != 1) {
        return _fail(element, "BehaviorTree " + Quoted(id) + " needs exactly one child, has " +
                                  std::to_string(children));
    }
    _trees.push_back(element);
    return true;
}

// The tree the caller names, else the one main_tree_to_execute names, else the main file's only
// tree.
pugi::xml_node BehaviorTreeParser::_mainTree(std::string_view named) {
    // An empty node means failure, with the reason already in _error.
    const pugi::xml_node root = _files.front()->document.document_element();
    const std::string_view wanted =
        named.empty() ? std::string_view(root.attribute("main_tree_to_execute").value()) : named;
    if (wanted.empty()) {
        // Trees from included files do not count here: a main file with one tree of its own and
        // three included ones still has a clear main tree.
        std::vector<pugi::xml_node> own;
        std::copy_if(_trees.begin(), _trees.end(), std::back_inserter(own),
                     [&](const pugi::xml_node& tree) { return tree.root() == _files.front()->document; });
        if (own.size() == 1) {
            return own.front();
        }
        _fail(root, "<root> needs main_tree_to_execute when it holds " + std::to_string(own.size()) +
                        " trees and the caller names none");
        return {};
    }
    // Looks through the included files too, so the main tree may be defined in one of them.
    for (const pugi::xml_node& tree : _trees) {
        if (wanted == tree.attribute("ID").value()) {
            return tree;
        }
    }
    _fail(root, (named.empty() ? "main_tree_to_execute" : "the main tree asked for") +
                    std::string(" names no BehaviorTree: ") + Quoted(wanted));
    return {};
}

// Editors keep the ports of the nodes they know here; what it says of a registered leaf must
// match that leaf, and its defaults count for the ports an element leaves out.
bool BehaviorTreeParser::_readModel(const pugi::xml_node& model) {
    // A port ends up in one of two states: listed with a default, or listed with none. An
    // attribute default="" is a written default, namely the empty text, and is not the same as
    // leaving it out.
    for (const pugi::xml_node& element : ChildElements(model)) {
        Model entry{element, {}};
        for (const pugi::xml_node& port : ChildElements(element)) {
            // Other children of a model element are passed over.
            const std::string_view kind = port.name();
            if (kind != "input_port" && kind != "output_port" && kind != "inout_port") {
                continue;
            }
            const pugi::xml_attribute defaultValue = port.attribute("default");
            entry.ports[port.attribute("name").value()] =
                defaultValue ? std::optional<std::string>(defaultValue.value()) : std::nullopt;
        }
        const std::string id = element.attribute("ID").value();
        if (!_checkModel(id, entry)) {
            return false;
        }
        // A later model of the same ID replaces the earlier one as a whole; their ports are not
        // merged.
        _models[id] = std::move(entry);
    }
    return true;
}

// Compares the kind and the port names with the registered leaf. Ports that the model leaves out
// are accepted, so a model may say less than the leaf but may not name a port that the leaf lacks.
bool BehaviorTreeParser::_checkModel(const std::string& id, const Model& model) {
    // Built-in nodes are looked up first, so that their models pass unchecked.
    const BehaviorRegistry::Entry* leaf = FindBuiltInNode(id) ? nullptr : BehaviorRegistry::Find(id);
    if (!leaf) {
        return true;  // a tree, a built-in node, or a node of another program
    }
    const std::string_view kind = model.element.name();
    if (kind != NodeKindName(KindOfLeaf(*leaf))) {
        return _fail(model.element, "TreeNodesModel: " + Quoted(id) + " is " +
                                        WithArticle(KindOfLeaf(*leaf)) + ", not " +
                                        (kind == "Action" ? "an " : "a ") + std::string(kind));
    }
    for (const pugi::xml_node& port : ChildElements(model.element)) {
        const std::string_view name = port.attribute("name").value();
        const bool declared =
            std::any_of(leaf->ports.begin(), leaf->ports.end(),
                        [name](const BehaviorPort& candidate) { return candidate.name == name; });
        if (std::string_view(port.name()).ends_with("_port") && !declared) {
            return _fail(port, "TreeNodesModel: " + Quoted(id) + " has no port " + Quoted(name));
        }
    }
    return true;
}

// None when there is no model, no such port or no default; the caller need not tell these apart.
// The view points into _models, which no longer changes once the files are read.
std::optional<std::string_view> BehaviorTreeParser::_modelDefault(std::string_view type,
                                                                  std::string_view port) const {
    const auto model = _models.find(type);
    if (model == _models.end()) {
        return std::nullopt;
    }
    const auto found = model->second.ports.find(port);
    if (found == model->second.ports.end() || !found->second) {
        return std::nullopt;
    }
    return std::string_view(*found->second);
}

// Fills `slot`, which the caller has already added. The slots set aside for siblings not yet
// parsed count towards the node limit, so a very wide node is stopped at its first child.
bool BehaviorTreeParser::_parseNode(const pugi::xml_node& element, uint32_t slot) {
    if (_asset->nodes.size() > kMaxNodes) {
        return _fail(element, "the tree has more than " + std::to_string(kMaxNodes) + " nodes");
    }
    if (_depth >= kMaxDepth) {
        return _fail(element, "the tree is more than " + std::to_string(kMaxDepth) + " levels deep");
    }
    ++_depth;
    // The depth goes down again on failure as well, so both outcomes leave the count as they found
    // it.
    const bool parsed = _parseElement(element, slot);
    --_depth;
    return parsed;
}

// Conditions are read last on both paths. Expanding a SubTree or folding a decorator may replace
// the whole node at `slot`, and conditions set before that would be lost or end up on the inner
// node.
bool BehaviorTreeParser::_parseElement(const pugi::xml_node& element, uint32_t slot) {
    if (std::string_view(element.name()) == "SubTree") {
        return _parseSubTree(element, slot) && _readConditions(element, "SubTree", slot);
    }
    NodeElement node;
    if (!_identify(element, node)) {
        return false;
    }
    // Set before the node is parsed, because _parseAnswerDecorator saves this location before its
    // child overwrites it.
    _asset->locations[slot] = _location(element) + " (" + std::string(node.typeName) + ")";
    return (node.builtIn ? _parseBuiltIn(node, slot) : _parseLeaf(node, slot)) &&
           _readConditions(element, node.typeName, slot);
}

// Runs in the scope of the element's own tree: the names of a SubTree's conditions are those
// of the tree that holds the SubTree.
bool BehaviorTreeParser::_readConditions(const pugi::xml_node& element, std::string_view typeName,
                                         uint32_t slot) {
    if (!HasConditions(element)) {
        return true;
    }
    // A script that is not written keeps its field as BehaviorConditions starts it; the scripts
    // found below are numbered from 1.
    BehaviorConditions conditions;
    for (const auto& [name, script] : kConditionAttributes) {
        const pugi::xml_attribute attribute = element.attribute(std::string(name).c_str());
        if (attribute && !_compileScript(element, attribute, std::string(name) + " of " + Quoted(typeName),
                                         conditions.*script)) {
            return false;
        }
    }
    _asset->conditions.push_back(conditions);
    // The size after the push is the index plus one: the asset's first set of conditions gets 1.
    // That leaves 0 to mean no conditions, which _parseAnswerDecorator tests for.
    _asset->nodes[slot].conditions = static_cast<uint32_t>(_asset->conditions.size());
    return true;
}

// Sets `index` to the script's place plus one, so the first script of the asset gets 1. Conditions
// keep that number as it is, while _readPorts takes one off for nodes that are scripts themselves.
bool BehaviorTreeParser::_compileScript(const pugi::xml_node& element, const pugi::xml_attribute& attribute,
                                        const std::string& what, uint32_t& index) {
    BehaviorScript script;
    // Names are resolved while the text is parsed, so this must run with the scope of the script's
    // own tree entered. The same name in two trees may stand for different entries.
    BehaviorScriptParser parser(attribute.value(),
                                [this](std::string_view name) { return _layout.Resolve(name); });
    if (!parser.Parse(script)) {
        return _fail(attribute, element, what + ": " + parser.Error());
    }
    _asset->scripts.push_back(std::move(script));
    index = static_cast<uint32_t>(_asset->scripts.size());
    return true;
}

// Moves the node at `slot` to a new slot and puts a node in its place that answers for it:
// so that the conditions of a SubTree or an Inverter wrap the node they stand for.
void BehaviorTreeParser::_wrap(uint32_t slot, const std::string& location) {
    // With 10 nodes and slot 3, the node is copied to 10 and slot 3 becomes a PassThrough whose
    // one child is 10. The parent still finds slot 3 in its row of children, and the moved node
    // still finds its own children, since firstChild is an index into the whole array. Conditions
    // move along with the node, so the new one at `slot` starts without any.
    const auto moved = static_cast<uint32_t>(_asset->nodes.size());
    _asset->nodes.push_back(_asset->nodes[slot]);
    _asset->locations.push_back(_asset->locations[slot]);
    _asset->nodes[slot] = BehaviorNode{};
    _asset->nodes[slot].type = NodeType::PassThrough;
    _asset->nodes[slot].firstChild = moved;
    _asset->nodes[slot].childCount = 1;
    _asset->locations[slot] = location;
}

// <Name .../> or the generic form <Kind ID="Name" .../>, where the kind must be the node's own.
bool BehaviorTreeParser::_identify(const pugi::xml_node& element, NodeElement& out) {
    // The type name is a view into the document, not a copy. In the generic form a missing ID
    // gives an empty name, which is then reported as an unknown type.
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
    // Built-in nodes win over registered leaves. Past the check below, exactly one of builtIn and
    // leaf is set, and later code tells the two cases apart by that.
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

// Leaves have no built-in entry, so both bounds are 0 for them and one child is already too many.
bool BehaviorTreeParser::_checkArity(const NodeElement& node) {
    const size_t children = ChildElements(node.element).size();
    const uint8_t least = node.builtIn ? node.builtIn->minChildren : 0;
    const uint8_t most = node.builtIn ? node.builtIn->maxChildren : 0;
    // kAnyChildren is a mark for no upper bound, so it is tested before the count is compared with
    // it.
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

// The checks come before the children are parsed, so _parseAnswerDecorator may take the front
// child without looking, as long as its entry asks for a child.
bool BehaviorTreeParser::_parseBuiltIn(const NodeElement& node, uint32_t slot) {
    if (!_checkArity(node) || !_checkAttributes(node)) {
        return false;
    }
    // A built-in node of this type only changes its child's answer, so it need not become a node
    // of its own.
    if (node.builtIn->type == NodeType::PassThrough) {
        return _parseAnswerDecorator(node, slot);
    }
    _asset->nodes[slot].type = node.builtIn->type;
    if (!_parseChildren(node.element, slot)) {
        return false;
    }
    // The node is looked up again here because parsing the children may have moved the array; a
    // reference taken before that would dangle. Reading the ports adds no nodes, so this one
    // holds.
    return _readPorts(node, _asset->nodes[slot]);
}

// The child takes the decorator's place, answering what the decorator would have answered,
// unless conditions of either stand between the two answers.
bool BehaviorTreeParser::_parseAnswerDecorator(const NodeElement& node, uint32_t slot) {
    // A copy is needed: the child is parsed into the same slot and writes its own location there.
    const std::string location = _asset->locations[slot];
    if (!_parseNode(ChildElements(node.element).front(), slot)) {
        return false;
    }
    // Without the wrapper both elements would share one conditions field: the decorator's
    // conditions would replace the child's, or be taken for them.
    if (HasConditions(node.element) || _asset->nodes[slot].conditions) {
        _wrap(slot, location);
    }
    // Rewrites the results that the table already holds, so nested decorators add up. With Failure
    // for success and Success for failure, an entry holding Success becomes Failure, and a second
    // such decorator turns it back. The else matters: two separate tests would turn Success into
    // Failure and at once back again. Entries holding other statuses stay as they are.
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
    // Compares with the trees open at this moment, not with those used before. The same tree may
    // thus stand twice side by side, while A inside B inside A is refused.
    if (std::find(_subTreeStack.begin(), _subTreeStack.end(), id) != _subTreeStack.end()) {
        return _fail(element, "SubTree " + Quoted(id) + " contains itself");
    }
    // Off unless written; text that is no truth value is an error and does not count as false.
    std::optional<bool> autoremap = false;
    if (const pugi::xml_attribute written = element.attribute("_autoremap")) {
        autoremap = BehaviorTruth(BehaviorValue::String(written.value()));
        if (!autoremap) {
            return _fail(written, element,
                         "_autoremap must be true or false, not " + Quoted(written.value()));
        }
    }
    // Ports are bound after the scope is entered and before the first node inside resolves a name,
    // so that node already sees them. The scope and the stack are undone on failure too.
    _layout.Enter(id, *autoremap);
    _subTreeStack.push_back(id);
    // The named tree's only child goes straight into the slot of the SubTree, which costs no node
    // of its own unless it has conditions.
    const bool parsed = _bindSubTreePorts(element, id) && _parseNode(ChildElements(*tree).front(), slot);
    _subTreeStack.pop_back();
    _layout.Leave();
    // Done after the scope is left. _parseElement then reads the conditions into the wrapper, and
    // any conditions of the inner root stay with the node that was moved.
    if (parsed && HasConditions(element)) {
        _wrap(slot, _location(element) + " (SubTree)");
    }
    return parsed;
}

// Every other attribute of a SubTree is a port of the tree it names, and so are the ports its
// model gives a default.
bool BehaviorTreeParser::_bindSubTreePorts(const pugi::xml_node& element, std::string_view id) {
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        // _fullpath is accepted and has no effect here. An attribute called "name" is taken as the
        // editor's, so it does not bind a port of that name.
        if (name == "ID" || name == "_autoremap" || name == "_fullpath" || IsMetadata(name)) {
            continue;
        }
        // A misspelt condition such as _skipif is reported here and does not quietly become a
        // port.
        if (name.starts_with('_')) {
            return _fail(attribute, element, "SubTree has no attribute " + Quoted(name));
        }
        if (!_bindSubTreePort(element, attribute, name, attribute.value())) {
            return false;
        }
    }
    const auto model = _models.find(id);
    if (model == _models.end()) {
        return true;
    }
    // A written attribute wins over the default, even when it is empty. The default passes an
    // empty attribute along, so a problem with it is reported at the model's element.
    for (const auto& [name, defaultValue] : model->second.ports) {
        if (defaultValue && !element.attribute(name.c_str()) &&
            !_bindSubTreePort(model->second.element, {}, name, *defaultValue)) {
            return false;
        }
    }
    return true;
}

// With target="{enemy}" the name target inside the tree is remapped to enemy; with speed="3" the
// entry speed is preset to the text "3". The value stays a string, since no type for it is known
// at this point.
bool BehaviorTreeParser::_bindSubTreePort(const pugi::xml_node& element, const pugi::xml_attribute& attribute,
                                          std::string_view name, std::string_view text) {
    const std::optional<std::string_view> key = EntryKeyOf(text, name);
    if (!key) {
        _layout.Preset(std::string(name), BehaviorValue::String(std::string(text)),
                       _location(attribute, element));
    } else if (key->empty()) {
        return _fail(attribute, element, "port " + Quoted(name) + " names no entry: {}");
    } else {
        _layout.Remap(std::string(name), std::string(*key));
    }
    return true;
}

// Every element gets a spec of its own, even when several are of the same leaf type, because ports
// and location differ from use to use.
bool BehaviorTreeParser::_parseLeaf(const NodeElement& node, uint32_t slot) {
    if (!_checkArity(node) || !_checkAttributes(node)) {
        return false;
    }
    BehaviorLeafSpec spec{*node.leaf, {std::string(node.typeName), _location(node.element), {}}};
    // The spec holds its ports in the order the leaf declares them, including outputs left out, so
    // positions match those of the registry entry.
    for (const BehaviorPort& port : node.leaf->ports) {
        LeafPort& read = spec.source.ports.emplace_back();
        if (!_readLeafPort(node, port, read)) {
            return false;
        }
    }
    BehaviorNode& out = _asset->nodes[slot];
    out.type = NodeType::Leaf;
    // For a leaf, `first` is the index of its spec; it is taken before the push, so the first leaf
    // gets 0.
    out.first = static_cast<int32_t>(_asset->leaves.size());
    _asset->leaves.push_back(std::move(spec));
    return true;
}

// A port reads its attribute, else the model's default, else the leaf's own. "{key}" names an
// entry; other text is the value of an input and names the entry of an output.
bool BehaviorTreeParser::_readLeafPort(const NodeElement& node, const BehaviorPort& port, LeafPort& out) {
    out.name = port.name;
    out.type = port.type;
    out.direction = port.direction;
    // An attribute that is written but empty still wins over both defaults: what counts is that it
    // is there, not that it holds text.
    const pugi::xml_attribute attribute = _attribute(node, port.name);
    std::optional<std::string_view> text = _modelDefault(node.typeName, port.name);
    if (attribute) {
        text = attribute.value();
    } else if (!text && port.defaultValue) {
        text = *port.defaultValue;
    }
    if (!text) {
        // An output may go unused, and its slot then stays as LeafPort starts it. Inputs and ports
        // of both directions need a text from one of the three sources.
        return port.direction == PortDirection::Output ||
               _fail(node.element, Quoted(node.typeName) + " needs port " + Quoted(port.name));
    }
    // For an output, "path" and "{path}" name the same entry. For a port of both directions, plain
    // text is a value, as it is for an input.
    std::optional<std::string_view> key = EntryKeyOf(*text, port.name);
    if (!key && port.direction == PortDirection::Output) {
        key = *text;
    }
    if (key) {
        return _entry(node, port.name, *key, port.type, out.slot);
    }
    std::string why;
    // Converted once at load, so a text that does not fit the port's type fails here with a line
    // number and not in the middle of a tick.
    std::optional<BehaviorValue> value =
        ConvertBehaviorValue(BehaviorValue::String(std::string(*text)), port.type, why);
    if (!value) {
        return _fail(attribute, node.element,
                     "port " + Quoted(port.name) + " of " + Quoted(node.typeName) + ": " + why);
    }
    out.literal = std::move(*value);
    return true;
}

// Sets aside one unbroken row for the children before any of them is parsed, since a node keeps
// just the first index and a count. If node 0 has children A and B, they get 1 and 2, and two
// children of A get 3 and 4. Nodes are reached by index each time because deeper levels make the
// array grow and move.
bool BehaviorTreeParser::_parseChildren(const pugi::xml_node& element, uint32_t slot) {
    const std::vector<pugi::xml_node> children = ChildElements(element);
    const auto first = static_cast<uint32_t>(_asset->nodes.size());
    _asset->nodes.resize(first + children.size());
    _asset->locations.resize(first + children.size());
    _asset->nodes[slot].firstChild = first;
    _asset->nodes[slot].childCount = static_cast<uint32_t>(children.size());
    for (uint32_t i = 0; i < children.size(); ++i) {
        if (!_parseNode(children[i], first + i)) {
            return false;
        }
    }
    return true;
}

// Operands are added in the order of the built-in entry's ports, one for each port even when it is
// left out. Operand `out.operands + i` therefore belongs to port i, which _setNumbers and
// _readQueue rely on.
bool BehaviorTreeParser::_readPorts(const NodeElement& node, BehaviorNode& out) {
    out.operands = static_cast<uint32_t>(_asset->operands.size());
    for (const BuiltInPort& port : node.builtIn->ports) {
        BehaviorOperand operand;
        if (!_readOperand(node, port, operand)) {
            return false;
        }
        _asset->operands.push_back(std::move(operand));
    }
    switch (out.type) {
        case NodeType::WaitForEvent:
            out.first = _eventIndex(_asset->operands[out.operands].literal.text);
            return true;
        case NodeType::Loop:
            // Must be set before _readQueue, which takes the type of the queue's values from it.
            out.second = node.builtIn->variant;
            return _readQueue(node, out);
        case NodeType::EntryUpdated:
            out.first = node.builtIn->variant;
            return true;
        case NodeType::Script:
        case NodeType::ScriptCondition:
        case NodeType::Precondition: {
            // The script is the first port of these three types. _readOperand leaves its operand
            // without a value, so the text is compiled here.
            const std::string_view port = node.builtIn->ports[0].name;
            uint32_t script = 0;
            if (!_compileScript(node.element, _attribute(node, port),
                                std::string(port) + " of " + std::string(node.typeName), script)) {
                return false;
            }
            // _compileScript counts from 1 and `first` from 0: the asset's first script arrives as
            // 1 and is stored as 0.
            out.first = static_cast<int32_t>(script - 1);
            return true;
        }
        default:
            return _setNumbers(node, out);
    }
}

// Leaves `out` without entry or value when an optional port is absent and has no default. An
// attribute written as empty text goes on and is judged by the port's type.
bool BehaviorTreeParser::_readOperand(const NodeElement& node, const BuiltInPort& port,
                                      BehaviorOperand& out) {
    const pugi::xml_attribute attribute = _attribute(node, port.name);
    if (!attribute && port.required) {
        return port.type == BuiltInPortType::Event
                   ? _fail(node.element, std::string(node.typeName) + " needs an event name")
                   : _fail(node.element, std::string(node.typeName) + " needs " + std::string(port.name));
    }
    const std::string_view text = attribute ? std::string_view(attribute.value()) : port.defaultValue;
    if ((!attribute && text.empty()) || port.type == BuiltInPortType::Script) {
        return true;  // an optional port left out: no value; a script is compiled with its node
    }
    // Entry ports take a bare name as well, so "ammo" and "{ammo}" name the same entry.
    std::optional<std::string_view> key = EntryKeyOf(text, port.name);
    if (port.type == BuiltInPortType::Entry && !key) {
        key = text;
    }
    // An event is turned into an index once at load, so its name must be plain text; an entry
    // whose value may change cannot supply it.
    if (port.type == BuiltInPortType::Event && (key || text.empty())) {
        return _fail(attribute, node.element, std::string(node.typeName) + " needs an event name");
    }
    if (key) {
        return _entry(node, port.name, *key, EntryTypeOf(port.type), out.slot);
    }
    return _readLiteral(node, port, text, out);
}

// Starts from the plain text and replaces it by a number where the port's type asks for one, so
// later code reads literal.number without parsing. Types that reach the default case, among them
// event names, keep their text.
bool BehaviorTreeParser::_readLiteral(const NodeElement& node, const BuiltInPort& port, std::string_view text,
                                      BehaviorOperand& out) {
    const pugi::xml_attribute attribute = _attribute(node, port.name);
    out.literal = BehaviorValue::String(std::string(text));
    switch (port.type) {
        case BuiltInPortType::Int:
        case BuiltInPortType::Msec:
        case BuiltInPortType::Bool: {
            int32_t number = 0;
            std::string why;
            if (!PortNumber(port.type, out.literal, number, why)) {
                return _fail(attribute, node.element, std::string(port.name) + " " + why);
            }
            out.literal = BehaviorValue::Number(number);
            return true;
        }
        case BuiltInPortType::Status: {
            const std::optional<TaskStatus> status = ParseStatusName(text);
            if (!status) {
                return _fail(attribute, node.element,
                             std::string(port.name) + " must be SUCCESS, FAILURE, RUNNING or SKIPPED, not " +
                                 Quoted(text));
            }
            // The status is kept as the number of its TaskStatus value, not as its name.
            out.literal = BehaviorValue::Number(static_cast<int>(*status));
            return true;
        }
        default:
            return true;
    }
}

// What the node keeps from its Int, Msec and Bool ports. When one of them names an entry, the
// node reads them all again at every tick.
bool BehaviorTreeParser::_setNumbers(const NodeElement& node, BehaviorNode& out) {
    // Holds one number for each port, in port order, so that SetNodeNumbers can go by position.
    std::vector<int32_t> numbers;
    for (uint32_t i = 0; i < node.builtIn->ports.size(); ++i) {
        const BehaviorOperand& operand = _asset->operands[out.operands + i];
        // Ports whose entry type is Any do not count as numbers, so an entry on one of them does
        // not set the flag.
        if (operand.slot >= 0 && EntryTypeOf(node.builtIn->ports[i].type) != PortType::Any) {
            out.flags |= BehaviorNode::kNumbersFromBlackboard;
        }
        numbers.push_back(static_cast<int32_t>(operand.literal.number));
    }
    std::string why;
    // With the flag set, SetNodeNumbers is not called at load: the numbers are not known yet, so
    // what it would refuse can show up only when the node is ticked.
    return (out.flags & BehaviorNode::kNumbersFromBlackboard) || SetNodeNumbers(out, numbers, why) ||
           _fail(node.element, why);
}

// A written queue is read once here; a queue in an entry is read as the node takes its values.
bool BehaviorTreeParser::_readQueue(const NodeElement& node, BehaviorNode& out) {
    // `first` is the index of the written queue in the asset, or -1 for a queue that lives in an
    // entry.
    const BehaviorOperand& queue = _asset->operands[out.operands];
    if (queue.slot >= 0) {
        out.first = -1;
        return true;
    }
    out.first = static_cast<int32_t>(_asset->queues.size());
    std::vector<BehaviorValue>& values = _asset->queues.emplace_back();
    std::string_view text = queue.literal.text;
    // "1;2" is cut into "1" and "2". "1;2;" gives the same two, since nothing is left after the
    // last separator, while "1;;2" has an empty text in the middle that must convert too. An empty
    // attribute gives a queue without values.
    while (!text.empty()) {
        const size_t end = std::min(text.find(';'), text.size());
        std::string why;
        std::optional<BehaviorValue> value = ConvertBehaviorValue(
            BehaviorValue::String(std::string(text.substr(0, end))), static_cast<PortType>(out.second), why);
        if (!value) {
            return _fail(_attribute(node, "queue"), node.element,
                         "queue of " + std::string(node.typeName) + ": " + why);
        }
        values.push_back(std::move(*value));
        // Past the last value there is no separator to skip. For a remaining "2", end is 1 and end
        // + 1 would be 2, one more than the text holds, so the smaller number is taken.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return true;
}

// Resolves the key in the current scope and declares the port's type for the entry it finds.
// Declare may refuse, and its reason becomes the end of the message.
bool BehaviorTreeParser::_entry(const NodeElement& node, std::string_view port, std::string_view key,
                                PortType type, int32_t& slot) {
    const pugi::xml_attribute attribute = _attribute(node, port);
    if (key.empty()) {
        return _fail(attribute, node.element,
                     "port " + Quoted(port) + " of " + Quoted(node.typeName) + " names no entry");
    }
    slot = static_cast<int32_t>(_layout.Resolve(key));
    std::string why;
    return _layout.Declare(static_cast<uint32_t>(slot), type, _location(attribute, node.element), why) ||
           _fail(attribute, node.element,
                 "port " + Quoted(port) + " of " + Quoted(node.typeName) + ": " + why);
}

// Refuses what it does not know, so a misspelt port is reported and not silently replaced by a
// default. ID is accepted in the generic form, where it names the type.
bool BehaviorTreeParser::_checkAttributes(const NodeElement& node) {
    for (const pugi::xml_attribute& attribute : node.element.attributes()) {
        const std::string_view name = attribute.name();
        const auto named = [name](const auto& port) { return port.name == name; };
        const bool isPort = node.leaf
                                ? std::any_of(node.leaf->ports.begin(), node.leaf->ports.end(), named)
                                : std::any_of(node.builtIn->ports.begin(), node.builtIn->ports.end(), named);
        if (!isPort && !IsMetadata(name) && !(node.generic && name == "ID")) {
            return _fail(attribute, node.element,
                         (node.leaf ? Quoted(node.typeName) + " has no port "
                                    : std::string(node.typeName) + " has no attribute ") +
                             Quoted(name));
        }
    }
    return true;
}

// Nodes that wait for the same name share one index, so one event is kept once in the asset
// however many nodes wait for it.
int32_t BehaviorTreeParser::_eventIndex(std::string_view name) {
    auto& events = _asset->events;
    auto found = std::find(events.begin(), events.end(), name);
    if (found == events.end()) {
        events.emplace_back(name);
        return static_cast<int32_t>(events.size() - 1);
    }
    return static_cast<int32_t>(found - events.begin());
}

// pugixml wants a name that ends in a zero, which a string_view does not promise, hence the copy.
// A missing attribute comes back empty: it tests false and its value reads as "".
pugi::xml_attribute BehaviorTreeParser::_attribute(const NodeElement& node, std::string_view name) const {
    return node.element.attribute(std::string(name).c_str());
}

// Finds the file by comparing the node's document. A node that belongs to none of them, such as an
// empty one, gets the main file's label without a line.
std::string BehaviorTreeParser::_location(const pugi::xml_node& node) const {
    for (const auto& file : _files) {
        if (node.root() == file->document) {
            return _location(*file, node.offset_debug());
        }
    }
    return _files.front()->label;
}

// Attributes have no offset to ask for, so it is worked out from where the name lies in the file's
// text. In an element written over several lines, this points at the attribute's own line. An
// empty attribute, as with a default value, falls back to the element.
std::string BehaviorTreeParser::_location(const pugi::xml_attribute& attribute,
                                          const pugi::xml_node& element) const {
    const char* name = attribute.name();
    for (const auto& file : _files) {
        if (attribute && name >= file->text.data() && name < file->text.data() + file->text.size()) {
            return _location(*file, name - file->text.data());
        }
    }
    return _location(element);
}

std::string BehaviorTreeParser::_location(const SourceFile& file, ptrdiff_t offset) const {
    const auto line = std::upper_bound(file.lineStarts.begin(), file.lineStarts.end(),
                                       static_cast<size_t>(std::max<ptrdiff_t>(offset, 0))) -
                      file.lineStarts.begin();
    return file.label + ":" + std::to_string(line);
}

// Returns false so that callers can report and leave in one statement. It overwrites _error, so
// callers must stop after a failure or the first reason is lost.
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
