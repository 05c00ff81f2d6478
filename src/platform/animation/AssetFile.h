#pragma once
// The JSON document of an animation asset file. Reports a missing file or bad JSON with the
// asset's kind and path, so every caller logs the same way.

#include "engine_interfaces/Resources.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace engine {

/// The parsed file of `path`, or none (logged as "<what> \"<path>\": <reason>").
std::optional<nlohmann::ordered_json> ReadAssetJson(const std::string& path, ResourceKind kind,
                                                    const char* what);

/// Logs a malformed asset: "<what> \"<path>\": <problem>".
void LogBadAsset(const char* what, const std::string& path, const std::string& problem);

}  // namespace engine
