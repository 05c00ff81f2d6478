// The table readers: one target per table, fed through its loader, and one for the whole
// loader with the link check and the registry dump.

#include "FuzzTarget.h"
#include "TableWorld.h"
#include "tables/InfoDump.h"

namespace {

// Longest inputs: a table's first rows (the troop table's first 10 of 56); the sound table's
// first 28 of 106, as each of its rows opens a sound file; and for the whole loader, whose dump
// costs far more than the reading, a row or two.
constexpr size_t kTableInputBytes = 4096;
constexpr size_t kSoundTableInputBytes = 768;
constexpr size_t kLoaderInputBytes = 512;

/// One table's loader over the input, with the tables before it read from the shipped files
/// once: a reader sees the records it looks up, as in the game.
class TableReaderTarget : public FuzzTarget {
public:
    explicit TableReaderTarget(int index) : _index(index) {
        for (int before = 0; before < index; ++before) {
            _tables.Load(before, _tables.Shipped(before));
        }
    }

    void Run(std::string_view input) override {
        _tables.Load(_index, input);
        // Each input frees what it made: the fuzzer then checks for leaks only where there
        // may be one, rather than after every input that read more records than the last.
        _tables.Forget(_index);
    }

private:
    TableWorld _tables;
    int _index;
};

/// The header lines of a shipped table, with no record.
std::string HeaderLines(const std::string& name, const std::string& text) {
    const bool columnIdLine =
        name == NetLoader::AttackUrl || name == NetLoader::HitUrl || name == NetLoader::TroopProduceUrl;
    size_t end = text.find('\n');
    if (columnIdLine && end != std::string::npos) {
        end = text.find('\n', end + 1);
    }
    return end == std::string::npos ? text : text.substr(0, end + 1);
}

/// All 23 tables, the input standing in for one of them: its first byte picks the table
/// (modulo 23), the rest is that table's text. Then the link check and the dump of the whole
/// registry, as "tables validate" and "tables dump" do.
///
/// The other tables hold their header lines only: a dump costs a hundred times the reading of
/// the same records, so records of the others would slow every input down many times over.
/// The picked table's readers then meet the others' failed lookups, and the default records
/// where a table has them. As no other table holds a record, each input only has to put the
/// last input's table back to its header lines and read its own: the registry is then what
/// reading all 23 tables in their order would give. The input puts its table back to its
/// header lines when done, so that it frees what it made (see TableReaderTarget).
class LoaderTarget : public FuzzTarget {
public:
    LoaderTarget() {
        for (int index = 0; index < NetLoader::kTableCount; ++index) {
            _headers.push_back(HeaderLines(*NetLoader::Tables()[index].Name, _tables.Shipped(index)));
            _tables.Load(index, _headers[index]);
        }
    }

    void Run(std::string_view input) override {
        if (input.empty()) {
            return;
        }
        const int picked = static_cast<unsigned char>(input[0]) % NetLoader::kTableCount;
        _tables.Forget(picked);
        _tables.Load(picked, input.substr(1));
        _tables.Registry().Validate();
        DumpInfos(_tables.Registry(), NetLoader::kTableCount + 1);
        _tables.Forget(picked);
        _tables.Load(picked, _headers[picked]);
    }

private:
    TableWorld _tables;
    std::vector<std::string> _headers;
};

std::vector<std::string> LoaderSeeds() {
    std::vector<std::string> seeds;
    for (int index = 0; index < NetLoader::kTableCount; ++index) {
        const std::string& name = *NetLoader::Tables()[index].Name;
        seeds.push_back(static_cast<char>(index) + ReadAssetFile("Infos/" + name + ".txt"));
    }
    return seeds;
}

bool AddTableTargets() {
    for (int index = 0; index < NetLoader::kTableCount; ++index) {
        const std::string name = *NetLoader::Tables()[index].Name;
        AddFuzzTarget({"table_" + name, [index] { return std::make_unique<TableReaderTarget>(index); },
                       [name] { return std::vector<std::string>{ReadAssetFile("Infos/" + name + ".txt")}; },
                       nullptr, name == NetLoader::SoundUrl ? kSoundTableInputBytes : kTableInputBytes});
    }
    AddFuzzTarget(
        {"tables", [] { return std::make_unique<LoaderTarget>(); }, LoaderSeeds, nullptr, kLoaderInputBytes});
    return true;
}

const bool added = AddTableTargets();

}  // namespace
