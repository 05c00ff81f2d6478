// The layers of src/ as its include lines show them. Game code (every folder but the three
// below) includes only the standard library, engine_interfaces/ and game folders; the
// interfaces include only themselves, the standard library and the two header-only libraries
// their types are made of (GLM vectors, nlohmann JSON); the platform includes anything but game
// code. src/app/ builds the game on a platform and may include everything.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kInterfaces = "engine_interfaces";
const std::string kPlatform = "platform";
const std::string kApp = "app";

/// One include line of a source file under src/.
struct Include {
    std::string from;    ///< the src/ folder of the including file ("battle")
    std::string header;  ///< as written between the quotes or brackets
    bool angled = false;
    std::string folder;  ///< the src/ folder the header lies in; "" for one outside src/
};

bool IsStandardHeader(const Include& include) {
    return include.angled && include.header.find_first_of("./") == std::string::npos;
}

/// Libraries whose types the interfaces are made of, so their headers belong to the interfaces.
bool IsInterfaceVocabulary(const Include& include) {
    return include.angled && (include.header.starts_with("glm/") || include.header.starts_with("nlohmann/"));
}

bool IsGame(const std::string& folder) {
    return !folder.empty() && folder != kInterfaces && folder != kPlatform && folder != kApp;
}

/// Why the include breaks a layer; empty when it is allowed.
std::string Refusal(const Include& include) {
    const bool ownFolder = !include.folder.empty();
    const bool library = !ownFolder && !IsStandardHeader(include);
    if (IsGame(include.from)) {
        if (include.folder == kPlatform) {
            return "game code reaches the platform only through engine_interfaces/";
        }
        if (include.folder == kApp) {
            return "game code does not include the start-up code of src/app/";
        }
        if (library) {
            return "game code includes no library header: put what it needs behind engine_interfaces/";
        }
    } else if (include.from == kInterfaces) {
        if (ownFolder && include.folder != kInterfaces) {
            return "the interfaces include nothing of ours outside engine_interfaces/";
        }
        if (library && !IsInterfaceVocabulary(include)) {
            return "the interfaces include no library but GLM and nlohmann JSON";
        }
    } else if (include.from == kPlatform) {
        if (IsGame(include.folder) || include.folder == kApp) {
            return "the platform does not know the game: it includes only platform/, engine_interfaces/ "
                   "and libraries";
        }
    }
    return "";
}

/// The src/ folder of a quoted header: the first part of a path from src/ ("units/Troop.h"), or
/// the includer's own folder for a header beside it; "" for anything else (a library's).
std::string FolderOf(const std::string& header, const fs::path& includer, const fs::path& src) {
    const std::string first = header.substr(0, header.find('/'));
    if (header.find('/') != std::string::npos && fs::is_directory(src / first)) {
        return first;
    }
    const fs::path beside = (includer.parent_path() / header).lexically_normal();
    if (fs::exists(beside)) {
        const std::string relative = fs::relative(beside, src).string();
        return relative.starts_with("..") ? "" : relative.substr(0, relative.find('/'));
    }
    return "";
}

/// "src/battle/Foo.cpp:12: #include <SDL.h>: <why>" for every include that breaks a layer, in
/// the order of the file names.
std::string Violations(const fs::path& src) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".hpp" && extension != ".cpp")) {
            continue;
        }
        const fs::path relative = fs::relative(entry.path(), src);
        std::ifstream file(entry.path());
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, kInclude)) {
                continue;
            }
            Include include{relative.begin()->string(), match[2], match[1] == "<", ""};
            if (!include.angled) {
                include.folder = FolderOf(include.header, entry.path(), src);
            }
            if (const std::string why = Refusal(include); !why.empty()) {
                found.insert("src/" + relative.string() + ":" + std::to_string(number) + ": " + line + ": " +
                             why);
            }
        }
    }
    std::string lines;
    for (const std::string& violation : found) {
        lines += violation + "\n";
    }
    return lines;
}

TEST(IncludeLayersTest, EachLayerIncludesOnlyWhatItMay) {
    struct Case {
        const char* from;
        const char* header;
        bool angled;
        const char* folder;
        bool allowed;
    };
    const Case cases[] = {
        {"battle", "engine_interfaces/Log.h", false, "engine_interfaces", true},
        {"battle", "units/TroopEntity.h", false, "units", true},
        {"battle", "vector", true, "", true},
        {"battle", "platform/core/World.h", false, "platform", false},
        {"battle", "app/GameApp.h", false, "app", false},
        {"battle", "SDL.h", true, "", false},
        {"shell", "glm/geometric.hpp", true, "", false},
        {"shell", "unistd.h", true, "", false},
        {"ai", "platform/sdl/Window.h", false, "platform", false},  // a folder added later is game code
        {"engine_interfaces", "engine_interfaces/Math.h", false, "engine_interfaces", true},
        {"engine_interfaces", "glm/vec3.hpp", true, "", true},
        {"engine_interfaces", "nlohmann/json.hpp", true, "", true},
        {"engine_interfaces", "curl/curl.h", true, "", false},
        {"engine_interfaces", "tables/InfoManager.h", false, "tables", false},
        {"engine_interfaces", "platform/core/World.h", false, "platform", false},
        {"platform", "SDL.h", true, "", true},
        {"platform", "engine_interfaces/Audio.h", false, "engine_interfaces", true},
        {"platform", "battle/BaseManager.h", false, "battle", false},
        {"platform", "app/GameApp.h", false, "app", false},
        {"app", "platform/core/World.h", false, "platform", true},
        {"app", "CLI/CLI.hpp", true, "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Refusal({c.from, c.header, c.angled, c.folder}).empty(), c.allowed)
            << c.from << " -> " << c.header;
    }
}

TEST(IncludeLayersTest, TheSourcesKeepTheirLayers) {
    const fs::path src = fs::path(ARMORFRONT_SOURCE_ROOT) / "src";
    ASSERT_TRUE(fs::is_directory(src / kInterfaces)) << src;
    EXPECT_EQ(Violations(src), "");
}

}  // namespace
