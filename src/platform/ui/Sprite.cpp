/*
 * Loads PNG pictures through the shared resources and shares each one through a process-wide
 * cache. The pixel size comes from the file's header alone, without decoding the picture; the
 * bytes are kept in the sprite as read.
 */
#include "engine_interfaces/ui/Sprite.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"

#include <cstring>
#include <unordered_map>

namespace engine {
namespace {

// Keyed by asset root and path: a test or a reload that moves the root sees its own files.
std::unordered_map<std::string, std::shared_ptr<const Sprite>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<const Sprite>> cache;
    return cache;
}

uint32_t BigEndian32(const unsigned char* bytes) {
    // Each byte is widened before its shift, as a high byte shifted as int could reach the sign
    // bit. Bytes 0, 0, 1, 0 give 256.
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// A PNG starts with its signature and the IHDR chunk: length, "IHDR", width, height (big-endian).
std::optional<Vector2> ReadPngSize(std::string_view png) {
    // 8 bytes of signature, then 4 each for length, type, width and height; hence the offsets 12,
    // 16 and 20 below.
    constexpr size_t kHeaderSize = 24;
    if (png.size() < kHeaderSize) {
        return std::nullopt;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(png.data());
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    const uint32_t width = BigEndian32(header + 16);
    const uint32_t height = BigEndian32(header + 20);
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    return Vector2(static_cast<float>(width), static_cast<float>(height));
}

std::shared_ptr<const Sprite> ReadSprite(const std::string& path) {
    std::optional<ResourceFile> file = Resources::Shared().Load(path, ResourceKind::Sprite);
    if (!file) {
        Log::Error("sprite not found: " + path);
        return nullptr;
    }
    const std::optional<Vector2> size = ReadPngSize(file->Bytes);
    if (!size) {
        Log::Error("sprite " + path + " is not a PNG picture");
        return nullptr;
    }
    // The bytes are moved out here, so the size has to be read before this.
    return std::make_shared<const Sprite>(path, std::move(file->Path), std::move(file->Bytes), *size);
}

}  // namespace

std::shared_ptr<const Sprite> Sprite::Load(std::string_view path) {
    // The line break keeps root and path apart: "a" with "bc" and "ab" with "c" get different
    // keys.
    const std::string key = Resources::Shared().Root().string() + '\n' + std::string(path);
    auto& cache = Cache();
    if (auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    std::shared_ptr<const Sprite> sprite = ReadSprite(std::string(path));
    // A failed load is stored as null too, so the same path is neither read nor logged again until
    // ClearCache.
    cache.emplace(key, sprite);
    return sprite;
}

void Sprite::ClearCache() {
    // Sprites still held elsewhere live on; the next Load of their path makes a separate object.
    Cache().clear();
}

}  // namespace engine
