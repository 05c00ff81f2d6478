#pragma once
// A picture for images: a PNG resource (kind Sprite) found by path under the asset root, e.g.
// "Prefabs/Running/UI/TA_icon_13". The PNG's bytes are read once and kept with it; its pixel
// size is read here, and the drawing backend decodes the pixels from those same bytes.
//
// Sprites are shared and never change once loaded. Each path is looked up once per asset root
// and the answer is kept, an absent one too, so a missing sprite is logged a single time
// ("sprite not found: <path>") however often it is asked for.

#include "engine_interfaces/Math.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Sprite {
public:
    Sprite(std::string path, std::filesystem::path file, std::string png, Vector2 size)
        : _path(std::move(path)), _file(std::move(file)), _png(std::move(png)), _size(size) {}

    /// The resource path it was asked by.
    const std::string& Path() const { return _path; }
    /// The PNG file under the asset root (for log lines and cache keys; read from Png()).
    const std::filesystem::path& File() const { return _file; }
    /// The bytes of the PNG file.
    const std::string& Png() const { return _png; }
    /// [pixels] width and height of the picture (a widget sized to it shows it 1:1 in
    /// reference units).
    Vector2 Size() const { return _size; }

    /// The sprite at `path`, or null when it is missing, refused or not a PNG (logged once).
    static std::shared_ptr<const Sprite> Load(std::string_view path);
    /// Forgets every loaded sprite (tests, asset reloads).
    static void ClearCache();

private:
    std::string _path;
    std::filesystem::path _file;
    std::string _png;
    Vector2 _size;
};

}  // namespace engine
