#pragma once
// The JSON value of the engine interfaces (nlohmann's, header-only): the template properties a
// component reads in Load(), and what the game writes as JSON (the registry dump).

#include <nlohmann/json.hpp>
