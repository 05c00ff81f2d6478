#pragma once
// Reads the XML of a behaviour-tree asset (BehaviorTree.CPP version 4 dialect) into the flat
// node layout of BehaviorTreeAsset. The first problem found ends the parse; it is kept with
// file and line for the caller to report.

#include "platform/behavior/BehaviorTreeAsset.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// True for the names the file format gives a meaning of its own (built-in node types and
/// structural elements); leaf types cannot take them.
bool IsReservedBehaviorNodeName(std::string_view name);

/// How many children an element takes: one or more, exactly one, none.
enum class Arity { Composite, Decorator, Leaf };
struct AnswerDecorator;

class BehaviorTreeParser {
public:
    /// `file` names the text in messages ("Behaviors/Unit.xml").
    BehaviorTreeParser(std::string_view text, std::string file);

    /// The asset, or null after an error (see Error()).
    std::shared_ptr<const BehaviorTreeAsset> Parse();
    /// Why Parse() failed ("Behaviors/Unit.xml:12: unknown node type 'Patrol'"); empty otherwise.
    const std::string& Error() const { return _error; }

private:
    bool _collectTrees(const pugi::xml_node& root);
    pugi::xml_node _mainTree(const pugi::xml_node& root);
    bool _parseNode(const pugi::xml_node& element, uint32_t slot);
    bool _parseSubTree(const pugi::xml_node& element, uint32_t slot);
    bool _parseAnswerDecorator(const pugi::xml_node& element, const AnswerDecorator& decorator,
                               uint32_t slot);
    bool _checkArity(const pugi::xml_node& element, Arity arity);
    bool _parseLeaf(const pugi::xml_node& element, std::string_view typeName,
                    const BehaviorRegistry::Entry& entry, uint32_t slot);
    bool _parseChildren(const pugi::xml_node& element, uint32_t slot);
    bool _readSettings(const pugi::xml_node& element, BehaviorNode& node);
    bool _readParallel(const pugi::xml_node& element, BehaviorNode& node);
    bool _readInteger(const pugi::xml_node& element, const char* attribute, int32_t& out);
    bool _checkAttributes(const pugi::xml_node& element, std::initializer_list<std::string_view> allowed);
    int32_t _eventIndex(std::string_view name);
    std::string _location(const pugi::xml_node& node) const;
    std::string _location(ptrdiff_t offset) const;
    bool _fail(const pugi::xml_node& node, const std::string& what);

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
