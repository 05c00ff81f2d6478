#pragma once
// Every asset that the loaded tables and the game code name, by the resource path and kind the
// game looks it up with, and every sound id they name; each with who names it, for messages.

#include "engine_interfaces/Resources.h"

#include <string>
#include <vector>

class InfoManager;

struct NamedAsset {
    std::string path;
    engine::ResourceKind kind;
    std::string namedBy;  ///< "troop 110 Header", "the game code"
};

struct NamedSound {
    int id;
    std::string namedBy;
};

/// The assets of `registry`'s records and AssetPaths::Fixed(), each path and kind once (named
/// by the first that names it); empty names (a record that names none) are left out.
std::vector<NamedAsset> NamedAssets(const InfoManager& registry);

/// The sound ids of the troop-sound and voice lists, the stories, the forts and the audio
/// controller's fixed ids; -1 (none) left out.
std::vector<NamedSound> NamedSounds(const InfoManager& registry);
