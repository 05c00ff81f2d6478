/*
 * Checks a settings store that keeps integers and strings in one JSON file: what it reads back,
 * what it does with a damaged file, and how it goes on when a write fails. Many tests change one
 * store and then open another on the same folder, since a new instance shows what reached the disk
 * while the old one answers from memory. Small guard objects bring about the failures by changing
 * folder permissions, process limits or environment variables, and their destructors undo it, so
 * their scope decides which calls are affected. The last test covers the choice and creation of
 * the data directory.
 */
#include "platform/settings/JsonSettings.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "engine_interfaces/Log.h"
#include "platform/TempDirectory.h"

namespace {

using engine::JsonSettings;
using engine::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDirectory;

std::vector<std::string> FileNames(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted to let tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The error lines that mention every one of `words`.
int CountLinesMentioning(const LogCapture& log, std::initializer_list<std::string> words) {
    int count = 0;
    for (const LogCapture::Line& line : log.Lines()) {
        // With no words given this is true for each line, so the function would then count all
        // error lines.
        bool all = std::all_of(words.begin(), words.end(), [&](const std::string& word) {
            return line.text.find(word) != std::string::npos;
        });
        count += all && line.level == engine::LogLevel::Error ? 1 : 0;
    }
    return count;
}

TEST(JsonSettingsTest, FreshInstallStartsEmptyAndWritesOnFirstChange) {
    TempDirectory data;
    JsonSettings settings(data.Path());
    EXPECT_FALSE(settings.HasKey("KeyCurrentStage"));
    EXPECT_EQ(settings.GetInt("KeyCurrentStage", 0), 0);
    EXPECT_EQ(settings.GetString("KeyUserID"), "");
    // Opening and reading must leave nothing behind in the folder; the file appears with the first
    // change.
    EXPECT_TRUE(FileNames(data.Path()).empty());

    ASSERT_TRUE(settings.SetInt("KeyCurrentStage", 2));
    EXPECT_EQ(FileNames(data.Path()), std::vector<std::string>{"settings.json"});  // no temporary left
    // Compared as parsed JSON, so spacing in the file does not matter. The nested braces build an
    // object with one key, as the inner pair starts with a string.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(settings.FilePath())), nlohmann::json({{"KeyCurrentStage", 2}}));
}

TEST(JsonSettingsTest, ValuesSurviveIntoTheNextInstance) {
    TempDirectory data;
    {
        // The block ends the first store before the second opens, so the values can only come from
        // the file.
        JsonSettings first(data.Path());
        ASSERT_TRUE(first.SetInt("KeyCurrentStage", 7));
        ASSERT_TRUE(first.SetInt("low", INT32_MIN));
        ASSERT_TRUE(first.SetInt("high", INT32_MAX));
        ASSERT_TRUE(first.SetString("KeyUserID", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"));
        ASSERT_TRUE(first.SetString("name", "装甲前线"));
        ASSERT_TRUE(first.SetString("gone", "x"));
        ASSERT_TRUE(first.DeleteKey("gone"));
        ASSERT_TRUE(first.SetInt("KeyCurrentStage", 8));  // overwrites
    }
    JsonSettings second(data.Path());
    EXPECT_EQ(second.GetInt("KeyCurrentStage"), 8);
    EXPECT_EQ(second.GetInt("low"), INT32_MIN);
    EXPECT_EQ(second.GetInt("high"), INT32_MAX);
    EXPECT_EQ(second.GetString("KeyUserID"), "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    EXPECT_EQ(second.GetString("name"), "装甲前线");
    EXPECT_FALSE(second.HasKey("gone"));
}

TEST(JsonSettingsTest, ValuesOfOtherTypesReadAsAbsent) {
    TempDirectory data;
    data.Write("settings.json",
               R"({"int": 5, "text": "a", "float": 3.5, "bool": true, "big": 2147483648, "small": -2147483649,
                   "list": [1], "null": null})");
    JsonSettings settings(data.Path());
    EXPECT_EQ(settings.GetInt("int", -1), 5);
    EXPECT_EQ(settings.GetString("text"), "a");
    // "big" is 2^31, one more than INT32_MAX, and "small" is one less than INT32_MIN. Such numbers
    // count as absent and are not cut down to 32 bits, and no other type is converted either.
    for (const char* key : {"float", "bool", "big", "small", "list", "null"}) {
        EXPECT_FALSE(settings.HasKey(key)) << key;
        EXPECT_EQ(settings.GetInt(key, -1), -1) << key;
        EXPECT_EQ(settings.GetString(key, "fallback"), "fallback") << key;
    }
    EXPECT_EQ(settings.GetInt("text", -1), -1);
    EXPECT_EQ(settings.GetString("int", "fallback"), "fallback");
}

TEST(JsonSettingsTest, TextThatIsNotUtf8IsStoredWithoutThrowing) {
    TempDirectory data;
    LogCapture log;
    JsonSettings settings(data.Path());
    // The byte 0xff occurs nowhere in valid UTF-8, so the JSON text cannot hold this string as it
    // is. The write still succeeds, with the byte replaced and one error line logged.
    EXPECT_TRUE(settings.SetString("name", "bad \xff byte"));
    EXPECT_EQ(settings.GetString("name"), "bad \xff byte");  // memory keeps what was given
    EXPECT_EQ(CountLinesMentioning(log, {"not valid UTF-8"}), 1);
    EXPECT_EQ(JsonSettings(data.Path()).GetString("name"), "bad \xef\xbf\xbd byte");  // U+FFFD on disk
}

struct DamageCase {
    const char* name;
    std::optional<std::string> content;  // none: a directory stands where the file should be
    // Text the error line must contain, so that the log tells the causes apart.
    const char* reason;
};

TEST(JsonSettingsTest, DamagedFileIsMovedAsideAndDefaultsAreUsed) {
    const DamageCase cases[] = {
        {"cut off", std::string(R"({"KeyCurrentStage": 3)"), "not JSON"},
        {"binary junk", std::string("\x01\xff\xfe garbage"), "not JSON"},
        {"number past double", std::string(R"({"KeyCurrentStage": 1e400})"), "not JSON"},
        {"empty", std::string(), "not JSON"},
        {"array", std::string("[3]"), "not a JSON object"},
        {"directory", std::nullopt, "unreadable"},
    };
    for (const DamageCase& damage : cases) {
        SCOPED_TRACE(damage.name);
        TempDirectory data;
        std::filesystem::path file = data.Path() / "settings.json";
        // The name ending in 1 is taken beforehand, so the store has to move on to 2 and must not
        // overwrite the earlier file.
        data.Write("settings.json.damaged-1", "an earlier damaged file");
        if (damage.content) {
            data.Write("settings.json", *damage.content);
        } else {
            std::filesystem::create_directory(file);
        }
        LogCapture log;
        // Reading the file and moving it aside both happen in the constructor, so the log capture
        // has to exist before it.
        JsonSettings settings(data.Path());
        EXPECT_EQ(settings.GetInt("KeyCurrentStage", 0), 0);
        EXPECT_EQ(CountLinesMentioning(log, {file.string(), damage.reason, "settings.json.damaged-2"}), 1);

        std::filesystem::path aside = data.Path() / "settings.json.damaged-2";
        if (damage.content) {
            EXPECT_EQ(ReadFile(aside), *damage.content);  // kept as it was for a look later
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(aside));
        }
        EXPECT_EQ(ReadFile(data.Path() / "settings.json.damaged-1"), "an earlier damaged file");
        // Once the damaged entry is moved, its name is free again. This matters most in the
        // directory case, where a file could not otherwise take that name.
        ASSERT_TRUE(settings.SetInt("KeyCurrentStage", 1));
        EXPECT_EQ(JsonSettings(data.Path()).GetInt("KeyCurrentStage"), 1);
    }
}

// Makes a folder read-only for this process while it lives, root included: root passes over
// permission bits, so it gives up its capabilities to do so (from its effective set only, and
// takes them back after).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder) : _folder(folder) {
        // Read and execute stay, so the folder can still be listed and its files opened; only
        // creating, renaming and deleting entries is refused.
        std::filesystem::permissions(folder,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // Capabilities are touched only if a file can still be created despite the new
        // permissions. An ordinary user is already stopped by the bits and keeps its set as it
        // was.
        if (CanCreateIn(folder)) {
            _capabilities = SetEffectiveCapabilities(true);
        }
    }
    // Undoes the steps in reverse, and takes capabilities back only if they were really dropped.
    // The folder must be writable again before its contents can be deleted.
    ~ReadOnlyFolder() {
        if (_capabilities) {
            SetEffectiveCapabilities(false);
        }
        std::filesystem::permissions(_folder, std::filesystem::perms::owner_all);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Tries again instead of trusting the constructor, because dropping the capabilities can fail.
    // Callers must ask this first and skip their test when it is false.
    bool Holds() const { return !CanCreateIn(_folder); }

private:
    // Creates a real file, as the permission bits alone do not tell what root may do. O_EXCL makes
    // the call fail if the name exists, so an existing file is never opened or removed.
    static bool CanCreateIn(const std::filesystem::path& folder) {
        const std::filesystem::path probe = folder / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }
    // Drops (or takes back) the capabilities that let root write past permission bits.
    static bool SetEffectiveCapabilities(bool drop) {
        // Process id 0 means the caller itself. Version 3 of this interface spreads the
        // capabilities over two 32-bit words, hence the array of two below.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0) {
            return false;
        }
        for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            // The word is the number divided by 32 and the bit is the remainder: CAP_FOWNER is 3,
            // so it is bit 3 (value 8) of word 0.
            const uint32_t bit = 1u << (capability % 32);
            uint32_t& effective = data[capability / 32].effective;
            // Dropping clears the bit in the effective set and leaves the permitted set alone,
            // which is what allows taking it back. Raising is masked with the permitted set, since
            // the kernel refuses an effective capability that is not permitted.
            effective = drop ? effective & ~bit : effective | (data[capability / 32].permitted & bit);
        }
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    std::filesystem::path _folder;
    bool _capabilities = false;
};

// Limits the size of the files this process writes (a full disk, as a write sees it): a write
// past the limit fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_previous);
        // The signal is ignored before the limit is set, as its default action would end the test
        // process at the first write that is too long.
        _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        const rlimit limited{bytes, _previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit goes first and the handler second, so the signal stays ignored for as long as the
    // small limit is in force.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _previous{};
    void (*_previousHandler)(int) = nullptr;
};

TEST(JsonSettingsTest, AWriteThatFailsKeepsTheOldFileAndLeavesNoTemporary) {
    for (const char* failure : {"full disk", "read-only folder"}) {
        SCOPED_TRACE(failure);
        TempDirectory data;
        std::vector<std::string> reports;
        JsonSettings settings(data.Path(), [&](const std::string& reason) { reports.push_back(reason); });
        // This write must succeed before the failure begins, so that there is an old file to keep.
        ASSERT_TRUE(settings.SetInt("KeyCurrentStage", 3));
        const std::string old = ReadFile(settings.FilePath());
        {
            // Both guards are declared outside the branches so that the chosen one lasts for the
            // two writes below and ends with the block, before the store is expected to recover.
            std::optional<FileSizeLimit> fullDisk;
            std::optional<ReadOnlyFolder> readOnly;
            if (std::string_view(failure) == "full disk") {
                // Half the size of the present file: the next content is longer than the old one,
                // so its write is sure to break off part of the way.
                fullDisk.emplace(old.size() / 2);
            } else {
                readOnly.emplace(data.Path());
                if (!readOnly->Holds()) {
                    GTEST_SKIP() << "this process writes into read-only folders";
                }
            }
            EXPECT_FALSE(settings.SetString("KeyUserID", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"));
            EXPECT_FALSE(settings.SetInt("KeyCurrentStage", 4));
        }
        EXPECT_EQ(ReadFile(settings.FilePath()), old);
        EXPECT_EQ(FileNames(data.Path()), std::vector<std::string>{"settings.json"});
        // A failed write returns false but still changes the value in memory.
        EXPECT_EQ(settings.GetInt("KeyCurrentStage"), 4) << "the run goes on with the value";
        EXPECT_FALSE(settings.WriteFailure().empty());
        EXPECT_EQ(reports.size(), 1u) << "told once, however many writes fail";

        // The failure has passed, so this write works and clears WriteFailure. It writes all
        // values and not just the changed one, which is why the user ID refused earlier is found
        // on disk in the next line.
        ASSERT_TRUE(settings.SetInt("KeyCurrentStage", 5));
        EXPECT_EQ(settings.WriteFailure(), "");
        EXPECT_EQ(JsonSettings(data.Path()).GetString("KeyUserID"), "0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    }
}

TEST(JsonSettingsTest, AFolderThatTakesNoFileIsFoundWhenTheStoreOpens) {
    TempDirectory data;
    std::filesystem::create_directory(data.Path() / "read-only");
    // A regular file where the data directory should be: no file can be created below it.
    const std::filesystem::path file = data.Write("not-a-directory", "") / "armorfront";
    // A single name of PATH_MAX characters is longer than the system takes, so the folder can be
    // neither made nor opened.
    const std::filesystem::path tooLong = data.Path() / std::string(PATH_MAX, 'x');
    // Declared after the temporary directory and so destroyed before it, which makes the folder
    // writable again in time for the cleanup.
    const ReadOnlyFolder readOnly(data.Path() / "read-only");
    for (const std::filesystem::path& folder : {file, tooLong, data.Path() / "read-only"}) {
        // The read-only folder is last in the list, so the other two have been checked by the time
        // the test may be skipped.
        if (folder == data.Path() / "read-only" && !readOnly.Holds()) {
            GTEST_SKIP() << "this process writes into read-only folders";
        }
        SCOPED_TRACE(folder.string().substr(0, 120));
        LogCapture log;
        int reports = 0;
        JsonSettings settings(folder, [&](const std::string&) { ++reports; });
        // The store finds out in its constructor that it cannot write, before anything has been
        // set.
        EXPECT_FALSE(settings.WriteFailure().empty()) << "before any value is lost";
        EXPECT_EQ(reports, 1);
        EXPECT_FALSE(settings.SetInt("KeyCurrentStage", 4));
        EXPECT_EQ(settings.GetInt("KeyCurrentStage"), 4);
        EXPECT_EQ(reports, 1);
        // One line comes from opening and one from the failed SetInt, while the callback was told
        // only the first time.
        EXPECT_EQ(CountLinesMentioning(log, {"could not write", (folder / "settings.json").string()}), 2);
    }
}

// Every write makes a new file and renames it over the old one: a file written in place
// would show through a second name of the old file, and a link planted at a temporary's name
// would be written through to its target.
TEST(JsonSettingsTest, WritesReplaceTheFileAndNeverWriteThroughAPlantedName) {
    TempDirectory data;
    const std::filesystem::path folder = data.Path() / "data";
    const std::filesystem::path victim = data.Write("victim.txt", "untouched");
    data.Write("data/settings.json", R"({"KeyCurrentStage": 1})");
    // Both names now stand for the same file. Writing in place would change what "old-name" shows;
    // a rename only points "settings.json" at a new file and leaves the old content under the
    // other name.
    std::filesystem::create_hard_link(folder / "settings.json", folder / "old-name");
    // The process ID is part of the temporary's name, so the test can work out the name this run
    // will use and put a link there.
    const std::string ownTemporary = "settings.json.tmp-" + std::to_string(::getpid());
    std::filesystem::create_symlink(victim, folder / "settings.json.tmp");  // the name once used
    std::filesystem::create_symlink(victim, folder / ownTemporary);
    // The number is above the highest process ID Linux gives out, so no running process can own
    // this temporary.
    data.Write("data/settings.json.tmp-2147483647", "left by a crashed run");

    JsonSettings settings(folder);
    ASSERT_TRUE(settings.SetInt("KeyCurrentStage", 2));
    EXPECT_EQ(ReadFile(victim), "untouched");
    EXPECT_EQ(ReadFile(folder / "old-name"), R"({"KeyCurrentStage": 1})") << "written in place";
    EXPECT_EQ(JsonSettings(folder).GetInt("KeyCurrentStage"), 2);
    // All three temporary names are gone, links included, while the file they pointed to kept its
    // text.
    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"old-name", "settings.json"}));
}

// Sets an environment variable for the life of the object and puts the old value back after.
class ScopedEnvironment {
public:
    // The name is kept as a pointer and not copied, so it must outlive the object; string literals
    // do.
    ScopedEnvironment(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string, because the pointer from getenv may no longer be valid once
            // the variable is changed.
            _old = old;
        }
        Apply(value);
    }
    // A variable that was not set before is removed again and not left as an empty string, since
    // the two can mean different things to a reader.
    ~ScopedEnvironment() { Apply(_old ? _old->c_str() : nullptr); }

private:
    void Apply(const char* value) {
        if (value != nullptr) {
            setenv(_name, value, 1);
        } else {
            unsetenv(_name);
        }
    }
    const char* _name;
    std::optional<std::string> _old;
};

TEST(ResolveDataDirectoryTest, PicksOverrideThenXdgThenHomeAndCreatesIt) {
    TempDirectory root;
    std::filesystem::path home = root.Path() / "home";
    std::filesystem::path xdg = root.Path() / "xdg";
    ScopedEnvironment homeVariable("HOME", home.c_str());
    {
        ScopedEnvironment dataHome("XDG_DATA_HOME", xdg.c_str());
        std::filesystem::path chosen = root.Path() / "given" / "deeper";
        // The given path wins although XDG_DATA_HOME is set. It comes back as it is, with no
        // "armorfront" added, and its missing parent folder is made too.
        EXPECT_EQ(engine::ResolveDataDirectory(chosen), chosen);
        EXPECT_TRUE(std::filesystem::is_directory(chosen));
        // An empty path means that no directory was given, so the environment decides.
        EXPECT_EQ(engine::ResolveDataDirectory({}), xdg / "armorfront");
        EXPECT_TRUE(std::filesystem::is_directory(xdg / "armorfront"));
    }
    std::filesystem::path fromHome = home / ".local" / "share" / "armorfront";
    {
        // The XDG rules accept only absolute paths here, so a relative one counts as not set and
        // the choice falls to HOME.
        ScopedEnvironment relativeDataHome("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(engine::ResolveDataDirectory({}), fromHome);
    }
    // Without the variable the result is the same folder under HOME, none of which existed when
    // the test began, so each level has to be created.
    ScopedEnvironment noDataHome("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(engine::ResolveDataDirectory({}), fromHome);
    EXPECT_TRUE(std::filesystem::is_directory(fromHome));
}

}  // namespace
