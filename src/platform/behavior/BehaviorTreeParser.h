#pragma once
// Reads the XML of a behaviour-tree asset (the version 4 XML tree format), with the files it
// includes, into the flat node layout of BehaviorTreeAsset. The first problem found ends the
// parse; it is kept with file and line for the caller to report.

#include "platform/behavior/BehaviorNodeCatalog.h"
#include "platform/behavior/BehaviorTreeAsset.h"
#include "platform/behavior/BlackboardLayout.h"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// True for the names the file format gives a meaning of its own (built-in node types and
/// structural elements); leaf types cannot take them.
bool IsReservedBehaviorNodeName(std::string_view name);

class BehaviorTreeParser {
public:
    /// `file` is the text's resource path with its extension ("Behaviors/Unit.xml"): messages
    /// name it, and its includes are found from its folder.
    BehaviorTreeParser(std::string_view text, std::string file);

    /// The asset whose root is tree `mainTree` (empty: the one the file names, or its only
    /// tree), or null after an error (see Error()).
    std::shared_ptr<const BehaviorTreeAsset> Parse(std::string_view mainTree = {});
    /// Why Parse() failed ("Behaviors/Unit.xml:12: unknown node type 'Patrol'"); empty otherwise.
    const std::string& Error() const { return _error; }

private:
    /// A node element read as a type: the built-in or the registered leaf it names.
    struct NodeElement {
        pugi::xml_node element;
        std::string_view typeName;
        bool generic = false;  ///< written <Action ID="...">, so ID is no port
        const BuiltInNode* builtIn = nullptr;
        const BehaviorRegistry::Entry* leaf = nullptr;
    };
    /// What a <TreeNodesModel> says of a node type or a tree: the defaults of its ports.
    struct Model {
        pugi::xml_node element;
        std::map<std::string, std::optional<std::string>, std::less<>> ports;  ///< name, default
    };

    /// A file of the asset: the one given and those it includes.
    struct SourceFile {
        std::string label;               ///< resource path with extension
        std::string text;                ///< parsed in place, so attribute values point into it
        std::vector<size_t> lineStarts;  ///< offsets at which each line begins
        pugi::xml_document document;
    };

    SourceFile& _addFile(std::string label, std::string text);
    bool _readFile(SourceFile& file);
    bool _include(const pugi::xml_node& element, const SourceFile& from);
    bool _addTree(const pugi::xml_node& element, bool inMainFile);
    bool _readModel(const pugi::xml_node& model);
    bool _checkModel(const std::string& id, const Model& model);
    /// The default of port `port` of `type` that the model gives, or none.
    std::optional<std::string_view> _modelDefault(std::string_view type, std::string_view port) const;
    pugi::xml_node _mainTree(std::string_view named);
    bool _parseNode(const pugi::xml_node& element, uint32_t slot);
    bool _parseElement(const pugi::xml_node& element, uint32_t slot);
    bool _identify(const pugi::xml_node& element, NodeElement& out);
    /// The element's pre- and post-conditions, for the node at `slot`.
    bool _readConditions(const pugi::xml_node& element, std::string_view typeName, uint32_t slot);
    /// Compiles the script in `attribute` in the current tree's names; `index` is 1 + its
    /// index in the asset's scripts.
    bool _compileScript(const pugi::xml_node& element, const pugi::xml_attribute& attribute,
                        const std::string& what, uint32_t& index);
    void _wrap(uint32_t slot, const std::string& location);
    bool _parseSubTree(const pugi::xml_node& element, uint32_t slot);
    bool _bindSubTreePorts(const pugi::xml_node& element, std::string_view id);
    bool _bindSubTreePort(const pugi::xml_node& element, const pugi::xml_attribute& attribute,
                          std::string_view name, std::string_view text);
    bool _parseBuiltIn(const NodeElement& node, uint32_t slot);
    bool _parseAnswerDecorator(const NodeElement& node, uint32_t slot);
    bool _checkArity(const NodeElement& node);
    bool _parseLeaf(const NodeElement& node, uint32_t slot);
    bool _readLeafPort(const NodeElement& node, const BehaviorPort& port, LeafPort& out);
    bool _parseChildren(const pugi::xml_node& element, uint32_t slot);
    bool _readPorts(const NodeElement& node, BehaviorNode& out);
    bool _readOperand(const NodeElement& node, const BuiltInPort& port, BehaviorOperand& out);
    bool _readLiteral(const NodeElement& node, const BuiltInPort& port, std::string_view text,
                      BehaviorOperand& out);
    bool _setNumbers(const NodeElement& node, BehaviorNode& out);
    bool _readQueue(const NodeElement& node, BehaviorNode& out);
    /// The slot of the entry `key` written for `port`, typed `type`; false when `key` is empty.
    bool _entry(const NodeElement& node, std::string_view port, std::string_view key, PortType type,
                int32_t& slot);
    /// False (an error) for an attribute that is neither a port of the node nor metadata.
    bool _checkAttributes(const NodeElement& node);
    int32_t _eventIndex(std::string_view name);
    pugi::xml_attribute _attribute(const NodeElement& node, std::string_view name) const;
    std::string _location(const pugi::xml_node& node) const;
    /// The line of `attribute` when it lies in the text, else that of `element`.
    std::string _location(const pugi::xml_attribute& attribute, const pugi::xml_node& element) const;
    std::string _location(const SourceFile& file, ptrdiff_t offset) const;
    bool _fail(const pugi::xml_node& node, const std::string& what);
    bool _fail(const pugi::xml_attribute& attribute, const pugi::xml_node& element, const std::string& what);

    std::vector<std::unique_ptr<SourceFile>> _files;  ///< the main file first
    std::vector<pugi::xml_node> _trees;               ///< every <BehaviorTree> of the files
    std::vector<std::string_view> _subTreeStack;  ///< trees being expanded, to catch recursion
    int _depth = 0;                               ///< of the node being read
    std::map<std::string, Model, std::less<>> _models;  ///< by node type or tree ID
    std::shared_ptr<BehaviorTreeAsset> _asset;
    BlackboardLayout _layout;
    std::string _error;
};

}  // namespace engine
