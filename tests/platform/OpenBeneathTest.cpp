/*
 * Opens paths relative to a folder and checks that symbolic links resolving inside it are
 * followed, while those that lead out, loop or dangle fail with a particular errno. The fixture
 * builds the tree of links, and Read folds either outcome, text or error, into one string that a
 * single table can compare. The table runs once per BeneathWalk value, so both walks must agree
 * down to the errno.
 */
#include "platform/core/OpenBeneath.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/TempDirectory.h"

namespace {

using engine::BeneathWalk;
using engine::OpenBeneath;
using testing_support::TempDirectory;

// A folder "root" with a file, a subfolder and links of every kind, and a secret beside it.
class OpenBeneathTest : public ::testing::TestWithParam<BeneathWalk> {
protected:
    void SetUp() override {
        _files.Write("root/file.txt", "inside");
        _files.Write("root/sub/deep.txt", "deeper");
        _files.Write("secret.txt", "outside");
        Link("file.txt", "relative.txt");
        Link((Root() / "file.txt").string(), "absolute.txt");
        Link("sub", "folder");
        // A relative target resolves from the folder holding the link, so this one, inside sub,
        // reaches root/file.txt.
        Link("../file.txt", "sub/up.txt");
        Link("../secret.txt", "escape.txt");
        Link((_files.Path() / "secret.txt").string(), "absolute-escape.txt");
        // Enters sub, returns to root, then climbs above it to a file that exists, so ENOENT
        // cannot stand in for the refusal.
        Link("sub/../../secret.txt", "dotdot-escape.txt");
        Link(_files.Path().string(), "outside");
        // Creating a link does not require its target, so the loop can be made one half at a time.
        Link("loop-b", "loop-a");
        Link("loop-a", "loop-b");
        Link("missing.txt", "dangling.txt");
        // Resolves as folder to sub, then sub/up.txt to ../file.txt, ending at root/file.txt.
        Link("folder/up.txt", "chain.txt");
    }

    std::filesystem::path Root() const { return _files.Path() / "root"; }
    void Link(const std::string& target, const std::string& name) const {
        std::filesystem::create_symlink(target, Root() / name);
    }

    // The file's text, or "errno <n>" when it does not open.
    std::string Read(std::string_view relative) const {
        const int fd = OpenBeneath(Root(), relative, O_RDONLY, GetParam());
        if (fd < 0) {
            return "errno " + std::to_string(errno);
        }
        std::string text;
        // A non-fatal check, so the descriptor is still closed when reading fails.
        EXPECT_TRUE(engine::ReadAll(fd, text));
        ::close(fd);
        return text;
    }

    TempDirectory _files;
};

TEST_P(OpenBeneathTest, FollowsLinksThatStayInsideAndRefusesThoseThatLeave) {
    struct Case {
        const char* path;
        std::string expected;
    };
    const std::string leavesRoot = "errno " + std::to_string(EXDEV);
    const Case cases[] = {
        {"file.txt", "inside"},
        {"sub/deep.txt", "deeper"},
        {"sub/../file.txt", "inside"},
        {"relative.txt", "inside"},
        {"absolute.txt", "inside"},  // an absolute link that names a place inside
        {"folder/deep.txt", "deeper"},
        {"sub/up.txt", "inside"},
        {"chain.txt", "inside"},  // a link to a link through a linked folder
        {"escape.txt", leavesRoot},
        {"absolute-escape.txt", leavesRoot},
        {"dotdot-escape.txt", leavesRoot},
        {"outside/secret.txt", leavesRoot},
        {"../secret.txt", leavesRoot},
        {"sub/../../secret.txt", leavesRoot},
        {"loop-a", "errno " + std::to_string(ELOOP)},
        {"dangling.txt", "errno " + std::to_string(ENOENT)},
        {"none.txt", "errno " + std::to_string(ENOENT)},
        {"file.txt/more", "errno " + std::to_string(ENOTDIR)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.path), c.expected) << c.path;
    }
}

INSTANTIATE_TEST_SUITE_P(BothWalks, OpenBeneathTest,
                         ::testing::Values(BeneathWalk::KernelFirst, BeneathWalk::ByHand),
                         [](const auto& info) {
                             // These become test name suffixes, which must be unique and
                             // alphanumeric.
                             return info.param == BeneathWalk::ByHand ? "ByHand" : "KernelFirst";
                         });

}  // namespace
