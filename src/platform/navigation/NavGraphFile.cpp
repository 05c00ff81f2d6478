/*
 * Converts a navigation graph to file bytes and back. Writing appends the fields through Writer in
 * a fixed order and closes with a hash of everything before it; reading checks magic, version and
 * that hash, then takes the fields in the same order through a bounds-checked Reader. Nothing in
 * the bytes names a field, so the writing and reading functions must change together. A tile is
 * accepted only when the counts in its header match its size.
 */
#include "platform/navigation/NavGraphFile.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <bit>
#include <cstring>

namespace engine {
namespace {

static_assert(std::endian::native == std::endian::little, "navigation graphs are stored little-endian");

constexpr char kMagic[4] = {'A', 'F', 'N', 'G'};

class Writer {
public:
    // Takes one field at a time; putting a whole struct would also write its padding bytes.
    template <class T>
    void Put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        _bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void PutBytes(const void* data, size_t size) { _bytes.append(static_cast<const char*>(data), size); }
    std::string& Bytes() { return _bytes; }

private:
    std::string _bytes;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : _bytes(bytes) {}
    template <class T>
    bool Get(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (_bytes.size() - _offset < sizeof(T)) {
            return false;
        }
        std::memcpy(&value, _bytes.data() + _offset, sizeof(T));
        _offset += sizeof(T);
        return true;
    }
    bool GetBytes(std::vector<unsigned char>& out, size_t size) {
        // The size comes from the file, so it is compared with what is left before anything is
        // allocated. The subtraction cannot wrap, because _offset only moves past bytes that were
        // there: with 10 bytes left, a stored size of 4000 fails and _offset stays put.
        if (_bytes.size() - _offset < size) {
            return false;
        }
        out.assign(_bytes.begin() + _offset, _bytes.begin() + _offset + size);
        _offset += size;
        return true;
    }
    size_t Offset() const { return _offset; }

private:
    std::string_view _bytes;
    size_t _offset = 0;
};

// This order is part of the file format. A field added, moved or removed here needs the same
// change in GetSettings and a new kVersion, or existing files would be read into the wrong fields.
void PutSettings(Writer& out, const NavBuildSettings& s) {
    out.Put(s.cellSize);
    out.Put(s.cellHeight);
    out.Put(s.agentHeight);
    out.Put(s.agentRadius);
    out.Put(s.agentMaxClimb);
    out.Put(s.agentMaxSlope);
    out.Put(s.tileSize);
    out.Put(s.regionMinSize);
    out.Put(s.regionMergeSize);
    out.Put(s.edgeMaxLength);
    out.Put(s.edgeMaxError);
    out.Put(s.vertsPerPoly);
    out.Put(s.detailSampleDistance);
    out.Put(s.detailSampleMaxError);
}

bool GetSettings(Reader& in, NavBuildSettings& s) {
    // Stops at the first field that no longer fits; the ones after it keep their old values.
    return in.Get(s.cellSize) && in.Get(s.cellHeight) && in.Get(s.agentHeight) && in.Get(s.agentRadius) &&
           in.Get(s.agentMaxClimb) && in.Get(s.agentMaxSlope) && in.Get(s.tileSize) && in.Get(s.regionMinSize) &&
           in.Get(s.regionMergeSize) && in.Get(s.edgeMaxLength) && in.Get(s.edgeMaxError) &&
           in.Get(s.vertsPerPoly) && in.Get(s.detailSampleDistance) && in.Get(s.detailSampleMaxError);
}

void PutLayout(Writer& out, const NavMeshLayout& layout) {
    for (float value : layout.origin) {
        out.Put(value);
    }
    out.Put(layout.tileWidth);
    out.Put(layout.tileHeight);
    out.Put(layout.maxTiles);
    out.Put(layout.maxPolys);
}

bool GetLayout(Reader& in, NavMeshLayout& layout) {
    for (float& value : layout.origin) {
        if (!in.Get(value)) {
            return false;
        }
    }
    return in.Get(layout.tileWidth) && in.Get(layout.tileHeight) && in.Get(layout.maxTiles) &&
           in.Get(layout.maxPolys);
}

// Detour trusts the counts in a tile header to lay out the rest of the tile; a tile whose
// counts do not add up to its size would send it reading past the buffer.
bool TileSizesAddUp(const std::vector<unsigned char>& tile) {
    if (tile.size() < sizeof(dtMeshHeader)) {
        return false;
    }
    dtMeshHeader header;
    std::memcpy(&header, tile.data(), sizeof(header));
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
        return false;
    }
    const int counts[] = {header.vertCount,      header.polyCount,      header.maxLinkCount,
                          header.detailMeshCount, header.detailVertCount, header.detailTriCount,
                          header.bvNodeCount,     header.offMeshConCount};
    for (int count : counts) {
        // A negative count would become a huge unsigned number in the products below.
        if (count < 0 || count > (1 << 24)) {
            return false;
        }
    }
    const size_t expected = dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * header.vertCount) +
                            dtAlign4(sizeof(dtPoly) * header.polyCount) +
                            dtAlign4(sizeof(dtLink) * header.maxLinkCount) +
                            dtAlign4(sizeof(dtPolyDetail) * header.detailMeshCount) +
                            dtAlign4(sizeof(float) * 3 * header.detailVertCount) +
                            dtAlign4(sizeof(unsigned char) * 4 * header.detailTriCount) +
                            dtAlign4(sizeof(dtBVNode) * header.bvNodeCount) +
                            dtAlign4(sizeof(dtOffMeshConnection) * header.offMeshConCount);
    // The match is exact: a tile with spare bytes at its end is refused just like one cut short.
    return expected == tile.size();
}

}  // namespace

// Serves as the file's checksum too, so changing it makes every graph already written unreadable.
uint64_t HashSourceBytes(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xFF would otherwise be widened to -1 and flip all
        // 64 bits instead of the lowest 8.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string WriteNavGraph(const NavGraphData& graph) {
    Writer out;
    out.PutBytes(kMagic, sizeof(kMagic));
    out.Put(NavGraphData::kVersion);
    out.Put(graph.sourceHash);
    PutSettings(out, graph.settings);
    PutLayout(out, graph.layout);
    out.Put(static_cast<uint32_t>(graph.tiles.size()));
    for (const auto& tile : graph.tiles) {
        out.Put(static_cast<uint32_t>(tile.size()));
        out.PutBytes(tile.data(), tile.size());
    }
    // The hash is computed before Put appends it, so it covers all bytes but its own. It has to
    // stay last, since CheckFrame looks for it in the final 8 bytes.
    out.Put(HashSourceBytes(out.Bytes()));
    // Bytes() returns a reference, so without the move the whole file would be copied.
    return std::move(out.Bytes());
}

namespace {

// Magic, version and checksum; `fields` gets the bytes between the version and the checksum.
bool CheckFrame(std::string_view bytes, std::string_view& fields, std::string& error) {
    if (bytes.size() < sizeof(kMagic) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
        error = "not a navigation graph";
        return false;
    }
    uint32_t version = 0;
    uint64_t checksum = 0;
    // 4 + 4 + 8 = 16 bytes, the least that both copies below can read from without leaving the
    // buffer.
    constexpr size_t kFrame = sizeof(kMagic) + sizeof(version) + sizeof(checksum);
    if (bytes.size() < kFrame) {
        error = "truncated";
        return false;
    }
    std::memcpy(&version, bytes.data() + sizeof(kMagic), sizeof(version));
    // Tested ahead of the checksum, so a graph of another format version is reported as that and
    // not as damage.
    if (version != NavGraphData::kVersion) {
        error = "format version " + std::to_string(version) + ", expected " + std::to_string(NavGraphData::kVersion);
        return false;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - sizeof(checksum));
    std::memcpy(&checksum, bytes.data() + body.size(), sizeof(checksum));
    if (checksum != HashSourceBytes(body)) {
        error = "checksum mismatch (damaged or truncated file)";
        return false;
    }
    fields = body.substr(sizeof(kMagic) + sizeof(version));
    return true;
}

}  // namespace

// Fields go straight into the caller's graph, so after a failure it may hold part of the file; use
// it only when this returns true.
bool ReadNavGraph(std::string_view bytes, NavGraphData& graph, std::string& error) {
    std::string_view body;
    if (!CheckFrame(bytes, body, error)) {
        return false;
    }
    Reader fields(body);
    uint32_t tileCount = 0;
    if (!fields.Get(graph.sourceHash) || !GetSettings(fields, graph.settings) || !GetLayout(fields, graph.layout) ||
        !fields.Get(tileCount)) {
        error = "truncated header";
        return false;
    }
    graph.tiles.clear();
    // No room is reserved from tileCount: a count larger than the file can hold just fails at the
    // first tile that is not there.
    for (uint32_t i = 0; i < tileCount; ++i) {
        uint32_t size = 0;
        std::vector<unsigned char> tile;
        if (!fields.Get(size) || !fields.GetBytes(tile, size)) {
            error = "truncated at tile " + std::to_string(i);
            return false;
        }
        if (!TileSizesAddUp(tile)) {
            error = "tile " + std::to_string(i) + " is not valid Detour tile data";
            return false;
        }
        graph.tiles.push_back(std::move(tile));
    }
    if (fields.Offset() != body.size()) {
        error = "unexpected bytes after the last tile";
        return false;
    }
    return true;
}

}  // namespace engine
