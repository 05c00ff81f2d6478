/*
 * Turns one scene's text into a navigation graph on disk and reports the outcome as one line of
 * text and an exit code. The steps run in order (check the name, load, bake, write), and the first
 * to fail prints its reason and returns 1. Disk is touched only after the bake succeeds, so an
 * existing graph survives a bad scene.
 */
#include "platform/navigation/BakeNavMeshCommand.h"

#include "engine_interfaces/Resources.h"
#include "platform/navigation/NavMeshBaker.h"

#include <fstream>
#include <iostream>
#include <system_error>

namespace engine {
namespace {

// Writes through a temporary file and a rename, so a failed bake never leaves half a graph.
bool WriteWhole(const std::filesystem::path& file, const std::string& bytes, std::string& error) {
    std::error_code code;
    // The result is not checked here: without the folder the stream below fails to open, and the
    // flush test reports it.
    std::filesystem::create_directories(file.parent_path(), code);
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        // The enclosing block closes the stream before the rename, since Windows may refuse to
        // rename an open file.
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing forces buffered bytes out, so a full disk shows up here, before the old file is
        // replaced.
        if (!stream.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, file, code);
    if (code) {
        error = "cannot replace " + file.string() + ": " + code.message();
        // Reuses `code`, so the message above has to be built first.
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

}  // namespace

int BakeNavMeshCommand(const std::string& scene, const std::filesystem::path& assetRoot, std::ostream& out,
                       std::ostream& err) {
    const std::string prefix = "bake-navmesh " + scene + ": ";
    // Must precede the load, as `scene` becomes part of both the input and the output path.
    if (!Resources::IsSafeRelativePath(scene)) {
        err << prefix << "not a scene name (use a relative name such as \"Stage1\")\n";
        return 1;
    }
    Resources resources(assetRoot);
    const std::optional<std::string> source = resources.LoadText("Scenes/" + scene, ResourceKind::Scene);
    if (!source) {
        err << prefix << "no scene file Scenes/" << scene << ".scene.json under " << assetRoot.string() << "\n";
        return 1;
    }
    const NavBakeResult result = NavMeshBaker().Bake(*source);
    if (!result.ok) {
        err << prefix << result.error << "\n";
        return 1;
    }
    const std::filesystem::path target = assetRoot / "Graphs" / (scene + ".navgraph");
    std::string error;
    if (!WriteWhole(target, WriteNavGraph(result.graph), error)) {
        err << prefix << error << "\n";
        return 1;
    }
    out << "baked Graphs/" << scene << ": " << result.graph.tiles.size() << " tiles, " << result.polygons
        << " polygons\n";
    return 0;
}

int BakeNavMeshCommand(const std::string& scene, const std::filesystem::path& assetRoot) {
    return BakeNavMeshCommand(scene, assetRoot, std::cout, std::cerr);
}

}  // namespace engine
