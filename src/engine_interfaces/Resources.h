#pragma once
// Resources by path under the asset root.
//
// Paths are relative, '/'-separated, and written without extension as the game asks for them
// ("Infos/troop", "Prefabs/Running/Troops/Tank_T1"); the resource kind picks the extensions
// tried. Paths come partly from outside (table server), so every path is confined: absolute
// paths, ".." segments, NUL bytes, backslashes and links leading out of the root are refused
// with a log line, and the result is none.
//
// A file is opened once, through a walk from the root's descriptor that no link can lead out
// of, and read from that descriptor. Callers get its bytes, never a name to open again: a link
// swapped after the lookup can therefore not hand them a file from outside.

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

/// A resource as it was read.
struct ResourceFile {
    /// root / path + extension: for log lines, labels and cache keys. Not to be opened again.
    std::filesystem::path Path;
    /// The whole file.
    std::string Bytes;
};

class Resources {
public:
    explicit Resources(std::filesystem::path root);

    const std::filesystem::path& Root() const { return _root; }

    /// The file of `path` of that kind (the first extension that names a regular file), or
    /// none when missing, unreadable (logged) or refused (logged).
    std::optional<ResourceFile> Load(std::string_view path, ResourceKind kind) const;
    /// The bytes of Load(), or none.
    std::optional<std::string> LoadText(std::string_view path, ResourceKind kind = ResourceKind::Text) const;

    /// True when `path` is a safe relative resource path (no absolute, "..", NUL, backslash).
    static bool IsSafeRelativePath(std::string_view path);

    /// The resources of the running game.
    static Resources& Shared();
    /// Replaces the shared resources (start-up, tests).
    static void SetShared(std::filesystem::path root);

private:
    std::filesystem::path _root;
};

}  // namespace engine
