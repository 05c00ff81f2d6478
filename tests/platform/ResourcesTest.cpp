#include "engine_interfaces/Resources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "engine_interfaces/Log.h"
#include "platform/TempDirectory.h"

namespace {

using engine::LogCapture;
using engine::ResourceKind;
using engine::Resources;
using testing_support::TempDirectory;

// An asset root with files of several kinds, links inside it, and files beside the root that
// links inside the root try to reach.
class ResourcesTest : public ::testing::Test {
protected:
    // Files come before links because Write also creates the parent folders, and a link can only
    // be made in a folder that exists. "Outside" points at the temporary directory itself, so
    // "Outside/secret" ends at secret.txt, one level above the root.
    void SetUp() override {
        _assets.Write("assets/Infos/troop.txt", "troop table");
        _assets.Write("assets/Infos/both.txt", "txt wins");
        _assets.Write("assets/Infos/both.json", "json loses");
        _assets.Write("assets/Infos/onlyjson.json", "{}");
        _assets.Write("assets/Infos/文本.txt", "chinese name");
        _assets.Write("assets/Prefabs/Running/Troops/Tank_T1.prefab.json", "{}");
        _assets.Write("assets/Behaviors/DefenderBehavior.xml", "<root/>");
        _assets.Write("assets/Audios/boom.wav", "RIFF");
        _assets.Write("secret.txt", "outside the root");
        _assets.Write("assets-other/leak.txt", "beside the root, same name start");
        std::filesystem::create_directory_symlink(Root() / "Infos", Root() / "Tables");
        std::filesystem::create_symlink(Root() / "Infos/troop.txt", Root() / "Infos/alias.txt");
        std::filesystem::create_symlink(_assets.Path() / "secret.txt", Root() / "Infos/escape.txt");
        std::filesystem::create_directory_symlink(_assets.Path(), Root() / "Outside");
        // The target's full path starts with the same characters as the root's, ".../assets"
        // against ".../assets-other/leak.txt". A plain string prefix test would take it as inside;
        // comparing whole path segments does not.
        std::filesystem::create_symlink(_assets.Path() / "assets-other/leak.txt",
                                        Root() / "Infos/sibling.txt");
    }

    std::filesystem::path Root() const { return _assets.Path() / "assets"; }

    TempDirectory _assets;
};

TEST_F(ResourcesTest, FindsFilesOfEachKindInsideTheRoot) {
    struct Case {
        std::string_view path;
        ResourceKind kind;
        const char* expected;  // relative to the root
    };
    const Case cases[] = {
        {"Infos/troop", ResourceKind::Text, "Infos/troop.txt"},
        {"Infos/both", ResourceKind::Text, "Infos/both.txt"},  // extensions are tried in order
        {"Infos/onlyjson", ResourceKind::Text, "Infos/onlyjson.json"},
        {"Infos/文本", ResourceKind::Text, "Infos/文本.txt"},
        {"Prefabs/Running/Troops/Tank_T1", ResourceKind::Prefab,
         "Prefabs/Running/Troops/Tank_T1.prefab.json"},
        {"Behaviors/DefenderBehavior", ResourceKind::Behavior, "Behaviors/DefenderBehavior.xml"},
        {"Audios/boom", ResourceKind::Audio, "Audios/boom.wav"},
        {"Audios/boom.wav", ResourceKind::File, "Audios/boom.wav"},
        {"Infos/alias", ResourceKind::Text, "Infos/alias.txt"},    // a link to a file inside the root
        {"Tables/troop", ResourceKind::Text, "Tables/troop.txt"},  // a linked folder inside the root
    };
    Resources resources(Root());
    LogCapture log;
    for (const Case& c : cases) {
        const std::optional<engine::ResourceFile> file = resources.Load(c.path, c.kind);
        ASSERT_TRUE(file) << c.path;
        EXPECT_EQ(file->Path, Root() / c.expected) << c.path;
        EXPECT_EQ(file->Bytes, testing_support::ReadFile(Root() / c.expected)) << c.path;
        EXPECT_TRUE(Resources::IsSafeRelativePath(c.path)) << c.path;
    }
    EXPECT_EQ(resources.LoadText("Infos/alias"), "troop table");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesTest, MissingFilesAreNoneWithoutRefusal) {
    ASSERT_EQ(::mkfifo((Root() / "Infos/pipe.txt").c_str(), 0644), 0);
    Resources resources(Root());
    LogCapture log;
    EXPECT_FALSE(resources.Load("Infos/none", ResourceKind::Text));
    EXPECT_FALSE(resources.Load("Infos/troop", ResourceKind::Prefab));  // wrong kind
    EXPECT_FALSE(resources.Load("Infos", ResourceKind::File));          // a folder
    EXPECT_EQ(resources.LoadText("Infos/pipe"), std::nullopt);  // not a file, and no wait for a writer
    EXPECT_EQ(resources.LoadText("Infos/none"), std::nullopt);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourcesTest, RefusesPathsThatCouldLeaveTheRootAndSaysWhy) {
    struct Case {
        // A std::string built with a length of 16 keeps the bytes after the embedded NUL: 11 for
        // "Infos/troop", 1 for the NUL and 4 for ".txt". A bare literal would stop at the NUL and
        // name a file that exists.
        std::string path;
        std::string logLine;
        bool lexicallySafe;  // links are caught only once the file is looked at
    };
    const std::string outside = "leads outside the resource root " + Root().string();
    const Case cases[] = {
        {"/etc/passwd", R"(resources: refused "/etc/passwd": absolute path)", false},
        {"../secret", R"(resources: refused "../secret": ".." segment)", false},
        {"Infos/../../secret", R"(resources: refused "Infos/../../secret": ".." segment)", false},
        {"Infos/..", R"(resources: refused "Infos/..": ".." segment)", false},
        {"Infos\\troop", R"(resources: refused "Infos\\troop": backslash)", false},
        {"Infos//troop", R"(resources: refused "Infos//troop": empty segment)", false},
        {"Infos/troop/", R"(resources: refused "Infos/troop/": empty segment)", false},
        {"", R"(resources: refused "": empty path)", false},
        {std::string("Infos/troop\0.txt", 16), R"(resources: refused "Infos/troop\x00.txt": NUL byte)",
         false},
        {"Infos/escape", "resources: refused \"Infos/escape\": " + outside, true},  // link to a file outside
        {"Outside/secret", "resources: refused \"Outside/secret\": " + outside,
         true},                                                                       // linked folder outside
        {"Infos/sibling", "resources: refused \"Infos/sibling\": " + outside, true},  // root name is a prefix
    };
    Resources resources(Root());
    for (const Case& c : cases) {
        // A new capture for each path, so the count of one line below belongs to this path alone.
        LogCapture log;
        EXPECT_EQ(resources.LoadText(c.path), std::nullopt) << c.logLine;
        ASSERT_EQ(log.Lines().size(), 1u) << c.logLine;  // logged once, not once per extension
        EXPECT_EQ(log.Lines()[0].text, c.logLine);
        // The last three cases pass this check and are still refused by LoadText. It looks at the
        // text of the path only, so a true result does not prove that the file lies inside the
        // root.
        EXPECT_EQ(Resources::IsSafeRelativePath(c.path), c.lexicallySafe) << c.logLine;
    }
}

// A link flipped between a file inside the root and the secret outside while the game reads
// it, as a planted link could be: a reader that checks the name and then opens it again gets
// the outside file now and then. Opened once, every read is the inside file or a refusal.
TEST_F(ResourcesTest, ALinkFlippedWhileReadingNeverYieldsTheFileOutside) {
    _assets.Write("assets/Infos/inside.txt", "inside");
    const std::filesystem::path flip = Root() / "Infos/flip.txt";
    const std::filesystem::path staged = Root() / "Infos/staged";
    const std::string outside = (_assets.Path() / "secret.txt").string();
    std::filesystem::create_symlink("inside.txt", flip);
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        // Each link is made aside and renamed over the old one, so the name always exists.
        for (bool out = true; !stop; out = !out) {
            ::symlink(out ? outside.c_str() : "inside.txt", staged.c_str());
            ::rename(staged.c_str(), flip.c_str());
        }
    });
    Resources resources(Root());
    int inside = 0;
    int refused = 0;
    for (int read = 0; read < 5000; ++read) {
        const std::optional<std::string> text = resources.LoadText("Infos/flip");
        if (text == "outside the root") {
            ADD_FAILURE() << "read " << read << " returned the file outside the root";
            break;
        }
        (text ? inside : refused) += 1;
    }
    stop = true;
    flipper.join();
    EXPECT_GT(inside, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(ResourcesTest, SharedInstanceIsReplacedInPlace) {
    Resources& shared = Resources::Shared();
    // The old root is copied by value before SetShared changes the instance it came from. It has
    // to be restored at the end, since the fixture deletes its directory and later users of the
    // shared instance would be left with a root that no longer exists.
    std::filesystem::path previous = shared.Root();
    Resources::SetShared(Root());
    EXPECT_EQ(&Resources::Shared(), &shared);  // references taken earlier stay valid
    EXPECT_EQ(shared.LoadText("Infos/troop"), "troop table");
    Resources::SetShared(previous);
}

}  // namespace
