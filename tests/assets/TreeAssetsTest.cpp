// The shipped behaviour trees as tree editors see them: saved as an editor writes them (one
// file each, a node model, one attribute per line, names and ids on nodes) they load back as
// the very same trees, and the model of the game's nodes they include is that of the leaves
// the game registers.

#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/Resources.h"
#include "platform/TempDirectory.h"
#include "platform/behavior/BehaviorNodeCatalog.h"
#include "platform/behavior/BehaviorTreeAsset.h"
#include "platform/behavior/BehaviorTreeParser.h"
#include "units/behavior/BehaviorTasks.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

// Each shipped tree is loaded through the asset loader and its editor-saved twin through the
// parser; both are flattened to text and compared, so a failure shows the differing line. A second
// test checks the node model in both directions: modelled entries against the built-in node or
// registered leaf they name, and tags used in the shipped trees against the model. Both tests need
// the fixture to have registered the leaves and pointed the shared resources at the source assets
// before a tree is loaded.
const std::filesystem::path kShipped = std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / "Behaviors";
const std::filesystem::path kEditorSaved =
    std::filesystem::path(ARMORFRONT_SOURCE_ROOT) / "tests/assets/EditorSaved";
// Each name serves twice, as an asset under Behaviors/ and as a file stem in EditorSaved, so a
// tree added here needs both files.
constexpr const char* kTrees[] = {"MyMovableBehavior", "EnemyMovableBehavior", "DefenderBehavior",
                                  "BattleBehavior"};

// Everything a tick of the asset depends on, node by node.
std::string Layout(const engine::BehaviorTreeAsset& asset) {
    std::ostringstream out;
    for (const engine::BehaviorNode& node : asset.nodes) {
        out << static_cast<int>(node.type) << " " << static_cast<int>(node.flags);
        for (uint8_t answer : node.answers) {
            // The cast matters: a stream writes a uint8_t as a character, so an answer of 0 would
            // put a NUL byte in the text.
            out << " " << static_cast<int>(answer);
        }
        // Children are given as an index range, so two trees match only when their nodes are also
        // stored in the same order; a first child at 3 with 2 children reads [3+2].
        out << " [" << node.firstChild << "+" << node.childCount << "] " << node.first << " " << node.second
            << " " << node.conditions << " " << node.operands << "\n";
    }
    for (const engine::BehaviorLeafSpec& leaf : asset.leaves) {
        out << leaf.source.type;
        for (const engine::LeafPort& port : leaf.source.ports) {
            out << " " << port.name << "=" << port.slot << ":" << engine::BehaviorText(port.literal);
        }
        out << "\n";
    }
    for (const std::string& event : asset.events) {
        out << "event " << event << "\n";
    }
    out << asset.slots.size() << " entries, " << asset.scripts.size() << " scripts\n";
    return out.str();
}

class TreeAssetsTest : public ::testing::Test {
protected:
    // The old root is copied in the initializer list, before SetShared replaces it. The cache is
    // cleared after the switch so that no tree cached under the previous root is taken for a
    // shipped one.
    TreeAssetsTest() : _previousRoot(engine::Resources::Shared().Root()) {
        RegisterBehaviorTasks();
        engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
        engine::BehaviorTree::ClearAssetCache();
    }
    // The cache is cleared here as well, or later tests in the same process could get trees loaded
    // from the source assets.
    ~TreeAssetsTest() override {
        engine::Resources::SetShared(_previousRoot);
        engine::BehaviorTree::ClearAssetCache();
    }

private:
    std::filesystem::path _previousRoot;
};

TEST_F(TreeAssetsTest, TheTreesSavedAsAnEditorWritesThemAreTheShippedOnes) {
    for (const char* tree : kTrees) {
        SCOPED_TRACE(tree);
        const engine::BehaviorTreeAsset::Loaded shipped =
            engine::BehaviorTreeAsset::Load(std::string("Behaviors/") + tree);
        ASSERT_TRUE(shipped.asset) << shipped.error;
        const std::string saved = testing_support::ReadFile(kEditorSaved / (std::string(tree) + ".xml"));
        // Without this mark the saved file might be a plain copy of the shipped one, and the
        // comparison would prove nothing about an editor's output.
        ASSERT_NE(saved.find("_fullpath"), std::string::npos) << "saved as an editor writes it";
        // Parsing the text directly keeps the resource lookup and the asset cache out of this side
        // of the comparison.
        engine::BehaviorTreeParser parser(saved, std::string("Behaviors/") + tree + ".xml");
        const std::shared_ptr<const engine::BehaviorTreeAsset> loaded = parser.Parse();
        ASSERT_TRUE(loaded) << parser.Error();
        EXPECT_EQ(Layout(*loaded), Layout(*shipped.asset));
    }
}

// An editor offers what the model says: every leaf the trees use is in it, with exactly the
// ports the game's leaf reads.
TEST_F(TreeAssetsTest, TheModelOfTheGameNodesIsThatOfTheRegisteredLeaves) {
    pugi::xml_document model;
    ASSERT_TRUE(model.load_file((kShipped / "GameNodes.xml").c_str()));
    std::set<std::string> modelled;
    // pugixml gives a null node for a missing child, so without a model this loop runs zero times
    // and the loop over the trees reports the unmodelled names.
    for (const pugi::xml_node& entry : model.child("root").child("TreeNodesModel").children()) {
        const std::string id = entry.attribute("ID").value();
        modelled.insert(id);
        std::set<std::string> ports;
        for (const pugi::xml_node& port : entry.children()) {
            ports.insert(port.attribute("name").value());
        }
        // A built-in node is checked for its tag alone; it skips the leaf lookup and the port
        // comparison.
        if (const engine::BuiltInNode* builtIn = engine::FindBuiltInNode(id)) {
            EXPECT_EQ(std::string(entry.name()), engine::NodeKindName(builtIn->kind)) << id;
            continue;
        }
        const engine::BehaviorRegistry::Entry* leaf = engine::BehaviorRegistry::Find(id);
        ASSERT_NE(leaf, nullptr) << id << " is no leaf of the game";
        EXPECT_EQ(std::string(entry.name()), leaf->condition ? "Condition" : "Action") << id;
        std::set<std::string> declared;
        for (const engine::BehaviorPort& port : leaf->ports) {
            declared.insert(port.name);
        }
        // Comparing sets catches both a missing and an extra port, while their order in the file
        // does not matter.
        EXPECT_EQ(ports, declared) << id;
    }
    // GameNodes.xml is visited too, and every entry of the directory has to load as XML.
    for (const auto& file : std::filesystem::directory_iterator(kShipped)) {
        pugi::xml_document trees;
        ASSERT_TRUE(trees.load_file(file.path().c_str())) << file.path();
        for (const pugi::xml_node& tree : trees.child("root").children("BehaviorTree")) {
            for (const pugi::xpath_node& node : tree.select_nodes(".//*")) {
                const std::string name = node.node().name();
                // WaitForEvent must be in the model even if its name counts as reserved.
                if (!engine::IsReservedBehaviorNodeName(name) || name == "WaitForEvent") {
                    EXPECT_TRUE(modelled.contains(name)) << name << " in " << file.path().filename();
                }
            }
        }
    }
}

}  // namespace
