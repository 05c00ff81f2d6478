#pragma once
// Resources by path under the asset root.
//
// Paths are relative, '/'-separated, and written without extension as the game asks for them
// ("Infos/troop", "Prefabs/Running/Troops/Tank_T1"); the resource kind picks the extensions
// tried. Paths come partly from outside (table server), so every path is confined: absolute
// paths, ".." segments, NUL bytes, backslashes and links leading out of the root are refused
// with a log line, and the result is none.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class ResourceKind {
    Text,      ///< .txt, .json, .xml, .bytes
    Prefab,    ///< .prefab.json
    Scene,     ///< .scene.json
    Sprite,    ///< .png
    Audio,     ///< .wav, .ogg
    Behavior,  ///< .xml
    Graph,     ///< .navgraph
    Clip,      ///< .clip.json
    Animator,  ///< .controller.json
    File,      ///< the path as given, extension included ("Audios/boom.wav")
};

class Resources {
public:
    explicit Resources(std::filesystem::path root);

    const std::filesystem::path& Root() const { return _root; }

    /// The file of `path` of that kind, or none when missing or refused (refusals are logged).
    std::optional<std::filesystem::path> Find(std::string_view path, ResourceKind kind) const;
    /// The whole file as bytes/text, or none.
    std::optional<std::string> LoadText(std::string_view path, ResourceKind kind = ResourceKind::Text) const;

    /// True when `path` is a safe relative resource path (no absolute, "..", NUL, backslash).
    static bool IsSafeRelativePath(std::string_view path);

    /// The resources of the running game.
    static Resources& Shared();
    /// Replaces the shared resources (start-up, tests).
    static void SetShared(std::filesystem::path root);

private:
    std::optional<std::filesystem::path> _confine(const std::filesystem::path& candidate) const;

    std::filesystem::path _root;
};

}  // namespace engine
