#pragma once
// Reads the XML of a behaviour-tree asset (BehaviorTree.CPP version 4 dialect) into the flat
// node layout of BehaviorTreeAsset. The first problem found ends the parse; it is kept with
// file and line for the caller to report.

#include "platform/behavior/BehaviorNodeCatalog.h"
#include "platform/behavior/BehaviorTreeAsset.h"

#include <pugixml.hpp>

#include <initializer_list>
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
    /// `file` names the text in messages ("Behaviors/Unit.xml").
    BehaviorTreeParser(std::string_view text, std::string file);

    /// The asset, or null after an error (see Error()).
    std::shared_ptr<const BehaviorTreeAsset> Parse();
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

    bool _collectTrees(const pugi::xml_node& root);
    pugi::xml_node _mainTree(const pugi::xml_node& root);
    bool _parseNode(const pugi::xml_node& element, uint32_t slot);
    bool _identify(const pugi::xml_node& element, NodeElement& out);
    bool _parseSubTree(const pugi::xml_node& element, uint32_t slot);
    bool _parseBuiltIn(const NodeElement& node, uint32_t slot);
    bool _parseAnswerDecorator(const NodeElement& node, uint32_t slot);
    bool _checkArity(const NodeElement& node);
    bool _parseLeaf(const NodeElement& node, uint32_t slot);
    bool _parseChildren(const pugi::xml_node& element, uint32_t slot);
    bool _readPorts(const NodeElement& node, BehaviorNode& out);
    bool _portText(const NodeElement& node, const BuiltInPort& port, std::string_view& text);
    bool _readInteger(const NodeElement& node, const BuiltInPort& port, int32_t& out);
    bool _readBool(const NodeElement& node, const BuiltInPort& port, int32_t& out);
    bool _readParallel(const NodeElement& node, BehaviorNode& out);
    bool _readParallelAll(const NodeElement& node, BehaviorNode& out);
    bool _readSwitch(const NodeElement& node, BehaviorNode& out);
    bool _checkAttributes(const NodeElement& node);
    int32_t _eventIndex(std::string_view name);
    std::string _location(const pugi::xml_node& node) const;
    /// The line of `attribute` when it lies in the text, else that of `element`.
    std::string _location(const pugi::xml_attribute& attribute, const pugi::xml_node& element) const;
    std::string _location(ptrdiff_t offset) const;
    bool _fail(const pugi::xml_node& node, const std::string& what);
    bool _fail(const pugi::xml_attribute& attribute, const pugi::xml_node& element, const std::string& what);

    /// The file's text; parsed in place, so attribute values point into it.
    std::string _text;
    std::string _file;
    std::vector<size_t> _lineStarts;  ///< offsets at which each line begins
    pugi::xml_document _document;
    std::vector<pugi::xml_node> _trees;           ///< every <BehaviorTree> of the file
    std::vector<std::string_view> _subTreeStack;  ///< trees being expanded, to catch recursion
    std::shared_ptr<BehaviorTreeAsset> _asset;
    std::string _error;
};

}  // namespace engine
