// The structure of tree files: includes found under the resource root, the main tree named by
// the file or by its caller, a lone tree without an ID, and editors' metadata.

#include "behavior/TreeCases.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "platform/TempDirectory.h"

#include <filesystem>

namespace {

using engine::BehaviorTree;

// Each test writes tree files into a temporary folder whose `assets` directory is the shared
// resource root while the test runs. `TickOnce` then loads one of them into a fresh
// `BehaviorTree`, plays a single frame and returns either the steps noted or the load error, so
// good and bad files are checked by the same string comparison. The root and the asset cache are
// process-wide state, so the fixture switches both on entry and puts the root back on exit.
class FileStructureTest : public tree_cases::TreeCaseTest {
protected:
    // The old root is read in the initializer list, before the body replaces it. The cache is
    // cleared after the switch because tests name assets by paths relative to the root, and one
    // path may mean different files under two roots.
    FileStructureTest() : _previousRoot(engine::Resources::Shared().Root()) {
        engine::Resources::SetShared(folder.Path() / "assets");
        BehaviorTree::ClearAssetCache();
    }
    // This body runs before the members are destroyed, so the shared root no longer points into
    // `folder` when that goes away.
    ~FileStructureTest() override {
        engine::Resources::SetShared(_previousRoot);
        BehaviorTree::ClearAssetCache();
    }

    void Write(const std::string& path, const std::string& text) { folder.Write("assets/" + path, text); }

    /// What one tick of `path`'s tree `mainTree` noted, or the load error.
    std::string TickOnce(const std::string& path, const std::string& mainTree = "") {
        // The journal is global and a test may call this several times; without the reset, steps
        // of an earlier call would show up in this result.
        tree_cases::g_steps = {};
        auto* tree = engine::GameObject::Create("unit")->AddComponent<BehaviorTree>();
        if (!tree->SetExternalBehavior(path, mainTree)) {
            return tree->LoadError();
        }
        world.StepFrame(1.0 / 60);
        return tree_cases::g_steps.journal;
    }

    testing_support::TempDirectory folder;

private:
    std::filesystem::path _previousRoot;
};

std::string File(const std::string& body, const std::string& rootAttributes = "") {
    return "<root BTCPP_format=\"4\"" + rootAttributes + ">\n" + body + "</root>\n";
}

TEST_F(FileStructureTest, IncludesAreFoundFromTheIncludingFilesFolderAndReadOnce) {
    Write("Behaviors/Unit.xml",
          File("<include path=\"Common/Branches.xml\"/>\n"
               "<BehaviorTree ID=\"Unit\"><Sequence><SubTree ID=\"Twice\"/><SubTree ID=\"Once\"/></Sequence>"
               "</BehaviorTree>\n",
               " main_tree_to_execute=\"Unit\""));
    // Both includes lead to `Behaviors/Common/Leaf.xml`, spelled in two ways, and must count as
    // one file.
    Write("Behaviors/Common/Branches.xml",
          File("<include path=\"Leaf.xml\"/>\n<include path=\"../Common/Leaf.xml\"/>\n"
               "<BehaviorTree ID=\"Twice\"><Sequence><SubTree ID=\"Once\"/><SubTree ID=\"Once\"/></Sequence>"
               "</BehaviorTree>\n"));
    // Including `Branches.xml` back closes a cycle, which loading has to survive.
    Write(
        "Behaviors/Common/Leaf.xml",
        File(
            "<include path=\"Branches.xml\"/>\n<BehaviorTree ID=\"Once\"><Step id=\"a\"/></BehaviorTree>\n"));
    // `Twice` runs `Once` two times and `Unit` adds one more, hence three steps.
    EXPECT_EQ(TickOnce("Behaviors/Unit"), "a a a");
}

TEST_F(FileStructureTest, BadIncludesAreLoadErrorsWithFileAndLine) {
    std::filesystem::create_directories(folder.Path() / "outside");
    // This is a valid tree with the ID that the cases ask for, so an include that got through
    // would give "s" instead of an error.
    folder.Write("outside/Secret.xml", File("<BehaviorTree ID=\"Once\"><Step id=\"s\"/></BehaviorTree>\n"));
    std::filesystem::create_directories(folder.Path() / "assets/Behaviors");
    std::filesystem::create_symlink(folder.Path() / "outside/Secret.xml",
                                    folder.Path() / "assets/Behaviors/Link.xml");
    Write("Behaviors/Broken.xml",
          File("<BehaviorTree ID=\"Once\">\n<Sequence>\n<Patrol/>\n</Sequence>\n</BehaviorTree>\n"));
    // A case's position gives its file name, `Case0` onwards, which the expected texts repeat;
    // reordering the cases means renumbering them.
    const std::pair<std::string, std::string> cases[] = {
        {"<include path=\"Missing.xml\"/>",
         "Behaviors/Case0.xml:2: included file 'Behaviors/Missing.xml' cannot be read"},
        {"<include path=\"../../outside/Secret.xml\"/>",
         "Behaviors/Case1.xml:2: include path '../../outside/Secret.xml' leads out of the resource folder"},
        {"<include path=\"" + (folder.Path() / "outside/Secret.xml").string() + "\"/>",
         "Behaviors/Case2.xml:2: include path '" + (folder.Path() / "outside/Secret.xml").string() +
             "' leads out of the resource folder"},
        {"<include path=\"Link.xml\"/>",
         "Behaviors/Case3.xml:2: included file 'Behaviors/Link.xml' cannot be read"},
        {"<include path=\"Broken.xml\"/>", "Behaviors/Broken.xml:4: unknown node type 'Patrol'"},
        {"<include ros_pkg=\"tools\" path=\"x.xml\"/>",
         "Behaviors/Case5.xml:2: include has no attribute 'ros_pkg'"},
    };
    engine::LogCapture log;  // the refused link is logged by the resources
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        const std::string path = "Behaviors/Case" + std::to_string(i);
        Write(path + ".xml",
              File(cases[i].first + "\n<BehaviorTree ID=\"Main\"><SubTree ID=\"Once\"/></BehaviorTree>\n",
                   " main_tree_to_execute=\"Main\""));
        EXPECT_EQ(TickOnce(path), cases[i].second);
    }
}

TEST_F(FileStructureTest, TheCallerMayNameTheMainTree) {
    Write("Behaviors/Two.xml", File("<BehaviorTree ID=\"A\"><Step id=\"a\"/></BehaviorTree>\n"
                                    "<BehaviorTree ID=\"B\"><Step id=\"b\"/></BehaviorTree>\n"));
    Write("Behaviors/Named.xml", File("<BehaviorTree ID=\"A\"><Step id=\"a\"/></BehaviorTree>\n"
                                      "<BehaviorTree ID=\"B\"><Step id=\"b\"/></BehaviorTree>\n",
                                      " main_tree_to_execute=\"A\""));
    EXPECT_EQ(TickOnce("Behaviors/Two", "B"), "b");
    EXPECT_EQ(TickOnce("Behaviors/Two", "A"), "a") << "another main tree is another asset";
    EXPECT_EQ(TickOnce("Behaviors/Named"), "a");
    EXPECT_EQ(TickOnce("Behaviors/Named", "B"), "b") << "the caller's name wins";
    // Both trees have already been loaded by name here, yet a call without a name must still fail.
    EXPECT_EQ(TickOnce("Behaviors/Two"),
              "Behaviors/Two.xml:1: <root> needs main_tree_to_execute when it holds 2 trees and the caller "
              "names none");
    EXPECT_EQ(TickOnce("Behaviors/Two", "C"),
              "Behaviors/Two.xml:1: the main tree asked for names no BehaviorTree: 'C'");
}

TEST_F(FileStructureTest, ALoneTreeNeedsNoIdAndMetadataIsKeptOutOfTheTick) {
    // The include comes after the `SubTree` that uses it, and the tree it brings in does not stop
    // the unnamed one from being the main tree.
    Write("Behaviors/Lone.xml",
          File("<BehaviorTree>\n<Sequence name=\"steps\" _uid=\"1\" _description=\"two steps\">\n"
               "<Step id=\"a\" name=\"first\" _uid=\"2\"/>\n"
               "<SubTree ID=\"Sub\" _fullpath=\"Sub::3\" _uid=\"3\"/>\n</Sequence>\n"
               "</BehaviorTree>\n<include path=\"Sub.xml\"/>\n"));
    Write("Behaviors/Sub.xml", File("<BehaviorTree ID=\"Sub\"><Step id=\"b\"/></BehaviorTree>\n"));
    EXPECT_EQ(TickOnce("Behaviors/Lone"), "a b");

    Write("Behaviors/TwoLone.xml", File("<BehaviorTree ID=\"A\"><Step id=\"a\"/></BehaviorTree>\n"
                                        "<BehaviorTree><Step id=\"b\"/></BehaviorTree>\n"));
    EXPECT_EQ(TickOnce("Behaviors/TwoLone", "A"), "Behaviors/TwoLone.xml:3: <BehaviorTree> needs an ID");
}

}  // namespace
