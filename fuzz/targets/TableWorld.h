#pragma once
// The table loaders and the registry they fill, on an engine world of their own, for the
// table targets. Tables are numbered by their place in NetLoader::Tables(); a table may look
// up (and point at) the records of any table before it, never after it.

#include "engine_interfaces/GameObject.h"
#include "platform/core/World.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"

#include <string>
#include <string_view>
#include <vector>

class TableWorld {
public:
    TableWorld();
    ~TableWorld();

    InfoManager& Registry() { return *InfoManager::One; }
    /// The shipped text of table `index`.
    const std::string& Shipped(int index) const { return _shipped[index]; }
    /// Runs the loader of table `index` over `text`.
    void Load(int index, std::string_view text);
    /// Empties what table `index` filed, so it reads again into a registry as it stood before
    /// it. No later table may hold records then: a record may point into an earlier table.
    void Forget(int index);

private:
    /// A fresh audio controller: the sound loaders leave short sounds and clip lengths there,
    /// the latter by ids from the troopsound table's text. (The clips it loads are cached by
    /// the names in the sound table, which a troopsound input cannot change.)
    void _renewAudio();

    engine::World _world;
    engine::GameObject* _controllers = nullptr;
    engine::GameObject* _audio = nullptr;
    std::vector<std::string> _shipped;
};
