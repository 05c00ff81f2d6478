/*
 * Turns an asset file into a JSON object whose keys keep their file order, logging and returning
 * no value when the text cannot be loaded or parsed.
 */
#include "platform/animation/AssetFile.h"

#include "engine_interfaces/Log.h"

namespace engine {

void LogBadAsset(const char* what, const std::string& path, const std::string& problem) {
    Log::Error(std::string(what) + " \"" + path + "\": " + problem);
}

std::optional<nlohmann::ordered_json> ReadAssetJson(const std::string& path, ResourceKind kind,
                                                    const char* what) {
    const std::optional<std::string> text = Resources::Shared().LoadText(path, kind);
    if (!text) {
        LogBadAsset(what, path, "not found");
        return std::nullopt;
    }
    // With exceptions turned off, a syntax error gives a discarded value; the check below also
    // refuses valid JSON such as [1, 2], whose top level is not an object.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        LogBadAsset(what, path, "not a JSON object");
        return std::nullopt;
    }
    return document;
}

}  // namespace engine
