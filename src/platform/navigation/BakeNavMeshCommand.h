#pragma once
// `armorfront bake-navmesh SCENE`: bakes assets/Scenes/SCENE.scene.json into the navigation
// graph assets/Graphs/SCENE.navgraph (see NavMeshBaker.h for the input contract and
// NavGraphFile.h for the output). Run it again whenever the scene file changes: the game
// refuses a graph whose recorded scene hash no longer matches the scene file.

#include <filesystem>
#include <iosfwd>
#include <string>

namespace engine {

/// Bakes `scene` under `assetRoot`, prints one summary line to `out` or the reason to `err`,
/// and returns the process exit code: 0 on success, 1 on any failure (unsafe or unknown scene
/// name, unreadable or malformed scene, nothing walkable, file not writable).
int BakeNavMeshCommand(const std::string& scene, const std::filesystem::path& assetRoot, std::ostream& out,
                       std::ostream& err);
/// The same, printing to standard output and standard error.
int BakeNavMeshCommand(const std::string& scene, const std::filesystem::path& assetRoot);

}  // namespace engine
