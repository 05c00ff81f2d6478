#include "platform/navigation/NavGraphFile.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace engine {
namespace {

static_assert(std::endian::native == std::endian::little, "navigation graphs are stored little-endian");

constexpr char kMagic[4] = {'A', 'F', 'N', 'G'};
// Bounds of a layout: a map of 64 x 64 tiles of 16 world units, and what a polygon reference
// can address in one tile.
constexpr int32_t kMaxTiles = 1 << 12;
constexpr int32_t kMaxPolys = 1 << 16;
constexpr float kMinTileSide = 1;  // [world] a query's box then covers a few tile places
constexpr float kMaxTileSide = 1e6f;
constexpr float kMaxCoordinate = 1e6f;  // [world] far beyond any map; squared, still a float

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
    return in.Get(s.cellSize) && in.Get(s.cellHeight) && in.Get(s.agentHeight) && in.Get(s.agentRadius) &&
           in.Get(s.agentMaxClimb) && in.Get(s.agentMaxSlope) && in.Get(s.tileSize) &&
           in.Get(s.regionMinSize) && in.Get(s.regionMergeSize) && in.Get(s.edgeMaxLength) &&
           in.Get(s.edgeMaxError) && in.Get(s.vertsPerPoly) && in.Get(s.detailSampleDistance) &&
           in.Get(s.detailSampleMaxError);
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

bool IsCoordinate(float worldUnits) {
    return std::fabs(worldUnits) <= kMaxCoordinate;
}

bool IsOriginInRange(const NavMeshLayout& layout) {
    return std::all_of(layout.origin.begin(), layout.origin.end(), IsCoordinate);
}

bool IsTileSide(float worldUnits) {
    return worldUnits >= kMinTileSide && worldUnits <= kMaxTileSide;
}

// Detour trusts a tile completely: the counts in its header lay out the rest of the buffer, and
// the indices inside (polygon corners and neighbours, detail triangles, tree leaves, off-mesh
// connections) are followed without a check. A graph is our own build output, yet a damaged or
// foreign file must fail here, saying why, rather than send a query past the end of a buffer.
class TileCheck {
public:
    /// `maxPolys`: the most polygons the layout gives a tile room for in a polygon reference.
    TileCheck(const std::vector<unsigned char>& tile, int maxPolys) : _tile(tile), _maxPolys(maxPolys) {}

    /// Empty when Detour can use the tile; otherwise what is wrong with it.
    std::string Problem() {
        if (_tile.size() < sizeof(dtMeshHeader)) {
            return "shorter than a tile header";
        }
        std::memcpy(&_header, _tile.data(), sizeof(_header));
        if (_header.magic != DT_NAVMESH_MAGIC || _header.version != DT_NAVMESH_VERSION) {
            return "not Detour tile data of version " + std::to_string(DT_NAVMESH_VERSION);
        }
        if (std::string problem = _layOut(); !problem.empty()) {
            return problem;
        }
        if (_header.polyCount > _maxPolys) {
            return "with more polygons than the layout's " + std::to_string(_maxPolys);
        }
        if (!_coordinatesAreInRange()) {
            return "with a coordinate beyond a million world units";
        }
        for (int i = 0; i < _header.polyCount; ++i) {
            if (std::string problem = _checkPolygon(i); !problem.empty()) {
                return "polygon " + std::to_string(i) + " " + problem;
            }
        }
        for (int i = 0; i < _header.bvNodeCount; ++i) {
            const auto node = _read<dtBVNode>(_bvNodes, i);
            if (node.i >= _header.polyCount ||
                (node.i < 0 && -static_cast<int64_t>(node.i) > _header.bvNodeCount)) {
                return "tree node " + std::to_string(i) + " leads to " + std::to_string(node.i);
            }
        }
        for (int i = 0; i < _header.offMeshConCount; ++i) {
            const auto connection = _read<dtOffMeshConnection>(_offMeshConnections, i);
            if (connection.poly >= _header.polyCount ||
                _read<dtPoly>(_polys, connection.poly).getType() != DT_POLYTYPE_OFFMESH_CONNECTION) {
                return "off-mesh connection " + std::to_string(i) + " names polygon " +
                       std::to_string(connection.poly);
            }
        }
        return "";
    }

private:
    // Sets the offset of every section; the sections must fill the tile exactly.
    std::string _layOut() {
        const int counts[] = {_header.vertCount,       _header.polyCount,       _header.maxLinkCount,
                              _header.detailMeshCount, _header.detailVertCount, _header.detailTriCount,
                              _header.bvNodeCount,     _header.offMeshConCount};
        for (int count : counts) {
            if (count < 0 || count > (1 << 24)) {
                return "with a count of " + std::to_string(count);
            }
        }
        // Detour ends the free list of links at the last one, so there must be one.
        if (_header.maxLinkCount < 1) {
            return "without room for links";
        }
        size_t offset = dtAlign4(sizeof(dtMeshHeader));
        auto section = [&offset](size_t bytes) {
            const size_t start = offset;
            offset += dtAlign4(bytes);
            return start;
        };
        _verts = section(sizeof(float) * 3 * _header.vertCount);
        _polys = section(sizeof(dtPoly) * _header.polyCount);
        section(sizeof(dtLink) * _header.maxLinkCount);  // built by Detour when the tile is added
        _detailMeshes = section(sizeof(dtPolyDetail) * _header.detailMeshCount);
        _detailVerts = section(sizeof(float) * 3 * _header.detailVertCount);
        _detailTris = section(sizeof(unsigned char) * 4 * _header.detailTriCount);
        _bvNodes = section(sizeof(dtBVNode) * _header.bvNodeCount);
        _offMeshConnections = section(sizeof(dtOffMeshConnection) * _header.offMeshConCount);
        return offset == _tile.size() ? "" : "whose sizes do not add up";
    }

    // Detour keeps the nearest point found so far and takes a point only when it is nearer:
    // next to a NaN, or at a distance whose square is infinite, no point ever is, and the
    // query then reads through a null pointer.
    bool _coordinatesAreInRange() const {
        const auto inRange = [this](size_t section, size_t floats) {
            for (size_t i = 0; i < floats; ++i) {
                float value;
                std::memcpy(&value, _tile.data() + section + i * sizeof(float), sizeof(float));
                if (!IsCoordinate(value)) {
                    return false;
                }
            }
            return true;
        };
        for (int i = 0; i < _header.offMeshConCount; ++i) {
            const size_t connection =
                _offMeshConnections + sizeof(dtOffMeshConnection) * static_cast<size_t>(i);
            // pos (two end points) and rad lead the structure.
            if (!inRange(connection + offsetof(dtOffMeshConnection, pos), 7)) {
                return false;
            }
        }
        return inRange(_verts, 3 * static_cast<size_t>(_header.vertCount)) &&
               inRange(_detailVerts, 3 * static_cast<size_t>(_header.detailVertCount));
    }

    std::string _checkPolygon(int index) const {
        const auto poly = _read<dtPoly>(_polys, index);
        const bool offMesh = poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        if (poly.getType() != DT_POLYTYPE_GROUND && !offMesh) {
            return "is of an unknown type";
        }
        if (offMesh ? poly.vertCount != 2 : (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)) {
            return "has " + std::to_string(poly.vertCount) + " corners";
        }
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= _header.vertCount) {
                return "names vertex " + std::to_string(poly.verts[j]);
            }
            const bool inside = poly.neis[j] != 0 && (poly.neis[j] & DT_EXT_LINK) == 0;
            if (inside && poly.neis[j] > _header.polyCount) {
                return "names neighbour " + std::to_string(poly.neis[j] - 1);
            }
        }
        return offMesh ? "" : _checkDetail(index, poly);
    }

    // The detail mesh of a ground polygon: its triangles' corners are the polygon's corners,
    // then the detail mesh's own vertices.
    std::string _checkDetail(int index, const dtPoly& poly) const {
        if (index >= _header.detailMeshCount) {
            return "has no detail mesh";
        }
        const auto detail = _read<dtPolyDetail>(_detailMeshes, index);
        // The closest point on a polygon is looked for on its detail triangles.
        if (detail.triCount == 0) {
            return "has an empty detail mesh";
        }
        if (static_cast<int64_t>(detail.vertBase) + detail.vertCount > _header.detailVertCount ||
            static_cast<int64_t>(detail.triBase) + detail.triCount > _header.detailTriCount) {
            return "has a detail mesh past the detail data";
        }
        bool boundary = false;
        for (int t = 0; t < detail.triCount; ++t) {
            const unsigned char* corners = _tile.data() + _detailTris + (detail.triBase + t) * 4;
            for (int k = 0; k < 3; ++k) {
                if (corners[k] >= poly.vertCount + detail.vertCount) {
                    return "has a detail triangle with corner " + std::to_string(corners[k]);
                }
                boundary =
                    boundary || (dtGetDetailTriEdgeFlags(corners[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        // A point off the polygon is moved to the nearest edge on its boundary: with none,
        // Detour would read through a null pointer.
        return boundary ? "" : "has a detail mesh with no edge on its boundary";
    }

    template <class T>
    T _read(size_t section, int index) const {
        T value;
        std::memcpy(&value, _tile.data() + section + sizeof(T) * static_cast<size_t>(index), sizeof(T));
        return value;
    }

    const std::vector<unsigned char>& _tile;
    int _maxPolys;
    dtMeshHeader _header{};
    size_t _verts = 0;
    size_t _polys = 0;
    size_t _detailMeshes = 0;
    size_t _detailVerts = 0;
    size_t _detailTris = 0;
    size_t _bvNodes = 0;
    size_t _offMeshConnections = 0;
};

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
    constexpr size_t kFrame = sizeof(kMagic) + sizeof(version) + sizeof(checksum);
    if (bytes.size() < kFrame) {
        error = "truncated";
        return false;
    }
    std::memcpy(&version, bytes.data() + sizeof(kMagic), sizeof(version));
    if (version != NavGraphData::kVersion) {
        error = "format version " + std::to_string(version) + ", expected " +
                std::to_string(NavGraphData::kVersion);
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

bool ReadNavGraph(std::string_view bytes, NavGraphData& graph, std::string& error) {
    std::string_view body;
    if (!CheckFrame(bytes, body, error)) {
        return false;
    }
    Reader fields(body);
    uint32_t tileCount = 0;
    if (!fields.Get(graph.sourceHash) || !GetSettings(fields, graph.settings) ||
        !GetLayout(fields, graph.layout) || !fields.Get(tileCount)) {
        error = "truncated header";
        return false;
    }
    // Detour sizes its tile table by the layout before it sees a tile, and a query visits
    // every tile place its box covers.
    const NavMeshLayout& layout = graph.layout;
    if (layout.maxTiles < 1 || layout.maxTiles > kMaxTiles ||
        tileCount > static_cast<uint32_t>(layout.maxTiles) || layout.maxPolys < 1 ||
        layout.maxPolys > kMaxPolys) {
        error = "a layout of " + std::to_string(layout.maxTiles) + " tiles of " +
                std::to_string(layout.maxPolys) + " polygons for " + std::to_string(tileCount) + " tiles";
        return false;
    }
    if (!IsOriginInRange(layout) || !IsTileSide(layout.tileWidth) || !IsTileSide(layout.tileHeight)) {
        error = "a layout of tiles " + std::to_string(layout.tileWidth) + " x " +
                std::to_string(layout.tileHeight) + " world units from (" + std::to_string(layout.origin[0]) +
                ", " + std::to_string(layout.origin[1]) + ", " + std::to_string(layout.origin[2]) + ")";
        return false;
    }
    graph.tiles.clear();
    for (uint32_t i = 0; i < tileCount; ++i) {
        uint32_t size = 0;
        std::vector<unsigned char> tile;
        if (!fields.Get(size) || !fields.GetBytes(tile, size)) {
            error = "truncated at tile " + std::to_string(i);
            return false;
        }
        if (std::string problem = TileCheck(tile, layout.maxPolys).Problem(); !problem.empty()) {
            error = "tile " + std::to_string(i) + " is not valid Detour tile data: " + problem;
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
