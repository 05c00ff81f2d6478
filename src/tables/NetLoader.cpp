/*
 * Brings the game's tables in one after another, from local files or from a server, and files
 * their rows in the InfoManager registry. LoadInfos starts one of two routines that go through
 * Tables() in order; a table that arrives goes through _loadTable to its own loader, and one that
 * does not goes to _reportMissingTable. Both ways feed the running hash, while Process counts the
 * steps for a progress display. InAwake has to run before LoadInfos, since it resets the counter,
 * the problem list and the hash. CheckTables is meaningful once the load has ended, because it
 * adds the link check of the whole registry to the problems met on the way.
 */
#include "tables/NetLoader.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "game_flow/AssetPaths.h"
#include "shell/AudioController.h"
#include "tables/InfoManager.h"
#include "tables/TableReading.h"
#include "tables/TableText.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kNotListedBID = 100;    // troops of this kind stay out of TroopDic
constexpr int kDefaultRecordID = -1;  // key of the empty effect, clip and sound records

void LogEntry(const char* prefix, std::string_view text) {
    engine::Log::Debug(std::string(prefix).append(text));
}

/// The registry the loaders fill; without one a loader has nowhere to put its rows.
InfoManager* Registry(const char* table) {
    // Checked anew by each loader that files rows, so without a registry the load still runs to
    // its end and logs one error per such table.
    if (InfoManager::One == nullptr) {
        engine::Log::Error(std::string("no InfoManager: the ") + table + " table is not filed");
    }
    return InfoManager::One;
}

/// Files `record` under its ID. IDs are unique within a table: a later row with an ID that is
/// already registered is dropped with an error line and the first row stays.
template <class Record>
const Record* Register(OrderedMap<Record>& map, Record record, std::string_view prefix,
                       std::string_view line) {
    // The ID is copied out first because the record is moved from in the next call, while the
    // error line below still needs it.
    const int id = record.ID;
    // The returned pointer leads into the map, whose values never move, so callers may store it as
    // a link. It is null for a duplicate, and callers that keep it must test for that.
    const Record* added = map.TryAdd(id, std::move(record));
    if (added == nullptr) {
        engine::Log::Error(std::string(prefix).append(line) + ", id " + std::to_string(id) +
                           " is already registered; the row is dropped");
    }
    return added;
}

/// Calls `read(index, line)` for every line from `first` on, blank lines passed over when
/// `skipBlank` (a blank line has length zero; a lone CR is a row).
template <class Read>
void ForEachLine(std::string_view text, int first, bool skipBlank, Read read) {
    // The lines are views into `text`, so they hold only as long as the caller keeps the table
    // text alive.
    const std::vector<std::string_view> lines = SplitTableLines(text);
    for (int index = first; index < static_cast<int>(lines.size()); ++index) {
        if (!(skipBlank && lines[index].empty())) {
            TableReading::AtLine(index);
            read(index, lines[index]);
        }
    }
}

/// The common loader: every non-blank line from 1 on whose Parse succeeds is registered.
template <class Record>
void LoadParsedRows(std::string_view text, OrderedMap<Record>& map, std::string_view rowPrefix) {
    ForEachLine(text, 1, true, [&](int, std::string_view line) {
        Record record;
        if (record.Parse(line)) {
            Register(map, std::move(record), rowPrefix, line);
        }
    });
}

/// Every non-blank line from 1 on is registered, whatever its Parse reported.
template <class Record>
void LoadEveryRow(std::string_view text, OrderedMap<Record>& map, std::string_view rowPrefix) {
    ForEachLine(text, 1, true, [&](int, std::string_view line) {
        Record record;
        // The result is ignored on purpose here: a rejected row is filed under whatever ID its
        // record then holds. Several such rows with the same ID meet the duplicate check in
        // Register, and only the first stays.
        record.Parse(line);
        Register(map, std::move(record), rowPrefix, line);
    });
}

void LogItem(int index, std::string_view line) {
    engine::Log::Debug(std::to_string(index).append(".item = ").append(line));
}

/// The column ids of a matrix (line 1): every non-empty cell that reads as an integer, in
/// order. An id named twice is logged; rows keep the value of its first column.
std::vector<int> ReadColumnIds(std::string_view line, std::string_view prefix) {
    // The ids are packed without gaps: a line with the cells blank, label, 5, 7 gives {5, 7}.
    // ReadMatrixRow pairs the k-th id with cell 2 + k, here cells 2 and 3. That holds only while
    // neither of the first two cells reads as an integer and no unreadable cell stands between the
    // ids.
    std::vector<int> tids;
    std::unordered_set<int> seen;
    for (std::string_view cell : SplitTableCells(line)) {
        int id = 0;
        if (cell.empty() || !ReadTableInt(cell, id)) {
            continue;
        }
        if (!seen.insert(id).second) {
            engine::Log::Error(std::string(prefix).append(line) + ", column id " + std::to_string(id) +
                               " is named twice; its later column is not read");
        }
        // A repeated id is still added so that later ids keep their cells. With 5, 5, 7 the 7
        // stays at k = 2 and reads cell 4; dropping the second 5 would make it read cell 3. The
        // row's TryAdd then ignores the second value for 5.
        tids.push_back(id);
    }
    return tids;
}

/// The attack and hit loaders: rows from line 2 on, blank lines included; the first row of an
/// ID wins and later ones are dropped silently.
template <class Record>
void LoadMatrix(std::string_view text, OrderedMap<Record>& map, std::string_view prefix) {
    const std::vector<std::string_view> lines = SplitTableLines(text);
    // Without an id line there are no columns to read against, so nothing is filed.
    if (lines.size() < 2) {
        return;
    }
    const std::vector<int> tids = ReadColumnIds(lines[1], prefix);
    for (size_t index = 2; index < lines.size(); ++index) {
        TableReading::AtLine(static_cast<int>(index));
        Record record;
        // The result is not looked at. A hit row that fails to parse keeps ID 0 and an empty map,
        // and takes key 0 if no earlier row has it.
        record.Parse(tids, lines[index]);
        map.TryAdd(record.ID, std::move(record));
    }
}

// A column with a name has its failed reads reported, and one with an empty name fails quietly, so
// only the troop id columns speak up.
std::string ProduceIdColumnName(int column) {
    return column == 0 ? "" : "troop id";
}

/// Reports the cells of the troopproduce id line (line 1) that no row can use: an id that is
/// not an integer, or one named twice (its later column is skipped by every row).
void ReportBadProduceIds(std::string_view line) {
    // This line is read outside ForEachLine, so its number has to be set by hand.
    TableReading::AtLine(1);
    const TableRow row("troop produce info = ", line, &ProduceIdColumnName);
    std::unordered_set<int> seen;
    // Column 0 holds no troop id, so the check starts at 1.
    for (int column = 1; column < row.CellCount(); ++column) {
        int id = 0;
        // The blank test comes first so that an unused column never reaches ReadInt, which would
        // report it as a bad integer.
        if (row.Cell(column).empty() || !row.ReadInt(column, id)) {
            continue;
        }
        if (!seen.insert(id).second) {
            engine::Log::Error(std::string(row.Prefix()).append(line) + ", column " + std::to_string(column) +
                               " names troop id " + std::to_string(id) + " again; the column is skipped");
        }
    }
}

}  // namespace

// The order here is the load order, the order of the hash and the order of progress. Troop and
// fort must stay ahead of attachment, because map pieces are resolved against both while that
// table is read, and a piece without its record is dropped. A new table needs an entry here and a
// matching kTableCount.
const std::array<NetLoader::Table, NetLoader::kTableCount>& NetLoader::Tables() {
    static const std::array<Table, kTableCount> tables = {{
        {&TroopUrl, &NetLoader::_loadTroop},
        {&AttackUrl, &NetLoader::_loadAttack},
        {&EffectUrl, &NetLoader::_loadEffect},
        {&HitUrl, &NetLoader::_loadHit},
        {&PriorityUrl, &NetLoader::_loadPriority},
        {&RankUrl, &NetLoader::_loadRank},
        {&RepairUrl, &NetLoader::_loadRepair},
        {&RetreatUrl, &NetLoader::_loadRetreat},
        {&SkillUrl, &NetLoader::_loadSkill},
        {&SoundUrl, &NetLoader::_loadSound},
        {&StageUrl, &NetLoader::_loadStage},
        {&TroopEffectUrl, &NetLoader::_loadTroopEffect},
        {&TroopProduceUrl, &NetLoader::_loadTroopProduce},
        {&TroopSoundUrl, &NetLoader::_loadTroopSound},
        {&TroopVoiceUrl, &NetLoader::_loadTroopVoice},
        {&ClipsUrl, &NetLoader::_loadClips},
        {&TroopClipsUrl, &NetLoader::_loadTroopClips},
        {&SupportUrl, &NetLoader::_loadSupport},
        {&TextUrl, &NetLoader::_loadText},
        {&StoryUrl, &NetLoader::_loadStory},
        {&FortUrl, &NetLoader::_loadFort},
        {&AttachmentUrl, &NetLoader::_loadAttachment},
        {&EndlessUrl, &NetLoader::_loadEndless},
    }};
    return tables;
}

// The hash is chained from one table to the next, so it has to start again from the fixed value
// for two loads of the same tables to agree.
void NetLoader::InAwake() {
    Process = 0;
    Total = kTableCount;
    _loadProblems.clear();
    _tableSetHash = engine::kBytesHashStart;
}

std::vector<TableProblem> NetLoader::CheckTables(const InfoManager& registry) const {
    // Works on a copy, so asking twice does not pile the link problems onto the load problems.
    // Validate does log its findings again on each call.
    std::vector<TableProblem> problems = _loadProblems;
    const std::vector<TableProblem> links = registry.Validate();
    problems.insert(problems.end(), links.begin(), links.end());
    return problems;
}

// Returns before the tables are in: the chosen routine spreads the work over later frames.
void NetLoader::LoadInfos() {
    if (Release) {
        StartRoutine(_loadFromLocal(), "_loadFromLocal");
    } else {
        StartRoutine(_loadFromServer(), "_loadFromServer");
    }
}

engine::Routine NetLoader::_loadFromLocal() {
    engine::Log::Debug("_loadFromLocal");
    // One table per frame, so the loading screen keeps drawing.
    for (const Table& table : Tables()) {
        ++Process;
        _readLocalTable(table);
        co_await engine::NextFrame{};
    }
    // Counted after the last table has had its frame, so on this route Process ends one above
    // Total. The server route ends at Total.
    ++Process;
}

void NetLoader::_readLocalTable(const Table& table) {
    // An empty LocalDirectory selects the shared resources, where tables lie under the
    // AssetPaths::Tables prefix. A directory that is set is searched for the bare table name.
    const bool fromResources = LocalDirectory.empty();
    std::optional<std::string> text =
        fromResources ? engine::Resources::Shared().LoadText(AssetPaths::Tables + *table.Name)
                      : engine::Resources(LocalDirectory).LoadText(*table.Name);
    // Only an absent value counts as missing. A file that exists but is empty still goes to its
    // loader, which finds no rows in it.
    if (!text) {
        const std::filesystem::path file = LocalDirectory / (*table.Name + ".txt");
        const std::string where =
            fromResources ? "resource " + AssetPaths::Tables + *table.Name : file.string();
        engine::Log::Error("no table " + where + "; the table is skipped");
        // For a directory on disk, a file that exists but did not load is told apart from one that
        // is not there. The shared resources are not probed this way.
        const bool unreadable = !fromResources && std::filesystem::exists(file);
        _reportMissingTable(table, fromResources ? "the " + where : where,
                            unreadable ? "it cannot be read" : "there is no such file");
        return;
    }
    _loadTable(table, *text);
}

void NetLoader::_loadTable(const Table& table, std::string_view text) {
    // The text is hashed as it arrived, before any parsing, so a change in a row that the loader
    // drops still changes the hash.
    _hashTable(table, &text);
    // This has to be a named local: it must live until the loader below returns, so that the
    // loader's AtLine calls and failing cells fall within it and reach _loadProblems under this
    // table's name.
    const TableReading reading(*table.Name, text, _loadProblems);
    (this->*table.Load)(text);
}

void NetLoader::_hashTable(const Table& table, const std::string_view* text) {
    // Every table enters the hash once, through _loadTable or _reportMissingTable, and the result
    // depends on their order.
    _tableSetHash = engine::HashBytes(*table.Name, _tableSetHash);
    // The length keeps a table's end apart from the next one's name; a table that did not load
    // has none.
    const std::string length = text != nullptr ? std::to_string(text->size()) : "-";
    // The extra character is the string's terminator, which ends the digits. Without it, length 12
    // before a text that starts with 3 would feed the same bytes as length 123 before the rest. It
    // also keeps an absent table, "-", apart from an empty one, "0".
    _tableSetHash = engine::HashBytes(std::string_view(length.c_str(), length.size() + 1), _tableSetHash);
    if (text != nullptr) {
        _tableSetHash = engine::HashBytes(*text, _tableSetHash);
    }
}

// Records the gap and lets the load go on. The link fields of the problem stay at their defaults,
// as FormatValidationReport prints only the message for this kind.
void NetLoader::_reportMissingTable(const Table& table, const std::string& source,
                                    const std::string& reason) {
    _hashTable(table, nullptr);
    TableProblem problem;
    problem.Table = *table.Name;
    problem.Message = *table.Name + ".txt did not load from " + source + ": " + reason;
    problem.Type = TableProblem::Kind::MissingTable;
    _loadProblems.push_back(std::move(problem));
}

engine::Routine NetLoader::_loadFromServer() {
    engine::Log::Debug("_loadFromServer");
    // Strictly one request at a time, in table order. The time spent is the requests' own, by
    // the HTTP client's wall clock: headless frames run on a virtual one.
    long spentMs = 0;
    for (const Table& table : Tables()) {
        // Once the allowance is used up, the remaining tables are reported in the same pass,
        // without a request or a wait, and Process still counts them.
        if (spentMs >= LoadTimeoutMs) {
            ++Process;
            _skipLateTable(table);
            continue;
        }
        const std::string url = _getUrl(*table.Name);
        // Each request gets only what is left: with a limit of 10000 and 9000 spent, the next may
        // take 1000. The check above keeps this at 1 or more. The shared pointer stays in the
        // routine's frame and so keeps the request alive for the raw pointer in the wait below.
        std::shared_ptr<engine::HttpRequest> request = _requestTable(url, LoadTimeoutMs - spentMs);
        // A named awaiter: GCC 12 can destroy temporaries of a co_await expression twice.
        engine::WaitUntil completed([http = _http, pending = request.get()] {
            // Without a request there is nothing to wait for; _takeResponse then reports the table
            // as missing.
            if (pending == nullptr) {
                return true;
            }
            // The client is polled before the test, so an answer that this poll completes is
            // noticed at once.
            http->Poll();
            return pending->IsDone();
        });
        co_await completed;
        ++Process;
        // A null request costs no time, so without a client each table in turn is reported as
        // missing and none as late.
        spentMs += request ? request->ElapsedMs() : 0;
        _takeResponse(table, url, request.get());
    }
    engine::Log::Debug("info size = " + std::to_string(Process));
}

// A null result means that no client is set. The time limit applies to this one request, in
// milliseconds.
std::shared_ptr<engine::HttpRequest> NetLoader::_requestTable(const std::string& url, long timeLimitMs) {
    if (_http == nullptr) {
        engine::Log::Debug("no HTTP client to fetch " + url);
        return nullptr;
    }
    return _http->GetWithin(url, timeLimitMs);
}

void NetLoader::_skipLateTable(const Table& table) {
    const std::string reason = "the table load has taken its " +
                               engine::FormatFloat(static_cast<float>(LoadTimeoutMs) / 1000.0f) + " s";
    engine::Log::Error("table " + *table.Name + " is skipped: " + reason);
    // The address is put together here and not by _getUrl, which would log it as though it were
    // being fetched.
    _reportMissingTable(table, URL + *table.Name + ".txt", reason);
}

// Ends in exactly one of three ways: no client, a failed request, or a body for _loadTable. The
// body is parsed in place, so the caller has to hold the request until this returns.
void NetLoader::_takeResponse(const Table& table, const std::string& url,
                              const engine::HttpRequest* request) {
    if (request == nullptr) {
        _reportMissingTable(table, url, "no HTTP client to fetch it with");
        return;
    }
    if (!request->Succeeded()) {
        engine::Log::Debug(request->ErrorText());
        _reportMissingTable(table, url, request->ErrorText());
        return;
    }
    _loadTable(table, request->Body());
}

std::string NetLoader::_getUrl(const std::string& name) {
    std::string url = URL + name + ".txt";
    engine::Log::Debug(url);
    return url;
}

void NetLoader::_loadTroop(std::string_view text) {
    LogEntry("parse troop info ==> ", text);
    InfoManager* registry = Registry("troop");
    if (registry == nullptr) {
        return;
    }
    ForEachLine(text, 1, true, [&](int, std::string_view line) {
        TroopInfo troop;
        if (!troop.Parse(line)) {
            return;
        }
        // A null result marks a duplicate ID, so the second row enters neither map. TroopDic
        // stores a pointer to the record that AllTroopDic owns, which is why the troop is
        // registered there first.
        const TroopInfo* added = Register(registry->AllTroopDic, std::move(troop), "troop info = ", line);
        if (added != nullptr && added->BID != kNotListedBID) {
            registry->TroopDic.TryAdd(added->ID, added);
        }
    });
}

void NetLoader::_loadAttack(std::string_view text) {
    LogEntry("parse attack info ==> ", text);
    if (InfoManager* registry = Registry("attack")) {
        LoadMatrix(text, registry->AttackDic, "attack info = ");
    }
}

void NetLoader::_loadEffect(std::string_view text) {
    LogEntry("parse effect info ==> ", text);
    if (InfoManager* registry = Registry("effect")) {
        // The default goes in before the rows, so it comes first in iteration and the key is
        // taken: a row with ID -1 is dropped as a duplicate. The sound and clip loaders do the
        // same.
        registry->EffectDic.TryAdd(kDefaultRecordID, EffectInfo{});
        LoadParsedRows(text, registry->EffectDic, "effect info = ");
    }
}

void NetLoader::_loadHit(std::string_view text) {
    LogEntry("parse hit info ==> ", text);
    if (InfoManager* registry = Registry("hit")) {
        LoadMatrix(text, registry->HitDic, "hit info = ");
    }
}

// These four tables are fetched and dropped: no rule uses their records.
void NetLoader::_loadPriority(std::string_view) {}
void NetLoader::_loadRepair(std::string_view) {}
void NetLoader::_loadRetreat(std::string_view) {}
void NetLoader::_loadSkill(std::string_view) {}

void NetLoader::_loadRank(std::string_view text) {
    LogEntry("parse rank info ==> ", text);
    if (InfoManager* registry = Registry("rank")) {
        LoadParsedRows(text, registry->RankDic, "rank info = ");
    }
}

void NetLoader::_loadSound(std::string_view text) {
    LogEntry("parse sound info ==> ", text);
    InfoManager* registry = Registry("sound");
    if (registry == nullptr) {
        return;
    }
    registry->SoundDic.TryAdd(kDefaultRecordID, SoundInfo{});
    LoadEveryRow(text, registry->SoundDic, "sound info = ");
    // Runs only after SoundDic is filled, and is passed over when there is no audio controller.
    if (AudioController::One != nullptr) {
        AudioController::One->LoadAndroidSound();
    }
}

void NetLoader::_loadStage(std::string_view text) {
    LogEntry("parse stage info ==> ", text);
    InfoManager* registry = Registry("stage");
    if (registry == nullptr) {
        return;
    }
    // Blank lines are not skipped here so that LogItem lists them too; the callback then leaves
    // before parsing them.
    ForEachLine(text, 1, false, [&](int index, std::string_view line) {
        LogItem(index, line);
        if (line.empty()) {
            return;
        }
        StageInfo stage;
        stage.Parse(line);
        const StageInfo* added = Register(registry->StageDic, std::move(stage), "stage info = ", line);
        // Only a registered stage enters the list, so a dropped duplicate cannot add a second step
        // to the progression.
        if (added != nullptr && added->StageType == 0) {
            registry->NormalStageList.push_back(added);
        }
    });
}

void NetLoader::_loadTroopEffect(std::string_view text) {
    LogEntry("parse troopeffect info ==> ", text);
    if (InfoManager* registry = Registry("troopeffect")) {
        LoadParsedRows(text, registry->TroopEffectDic, "troopeffect info = ");
    }
}

void NetLoader::_loadTroopProduce(std::string_view text) {
    LogEntry("parse troop produce info ==> ", text);
    InfoManager* registry = Registry("troopproduce");
    const std::vector<std::string_view> lines = SplitTableLines(text);
    // The text needs a heading line and an id line before there can be rows.
    if (registry == nullptr || lines.size() < 2) {
        return;
    }
    ReportBadProduceIds(lines[1]);
    // The cells are kept as text and with their blanks, so an index in `ids` equals the column
    // number, unlike the packed ids of the matrix tables. Bad ids are reported once beforehand and
    // not again for every row.
    std::vector<std::string> ids;
    for (std::string_view cell : SplitTableCells(lines[1])) {
        ids.emplace_back(cell);
    }
    ForEachLine(text, 2, true, [&](int index, std::string_view line) {
        LogItem(index, line);
        TroopProduceInfo produce;
        produce.Parse(ids, line);
        Register(registry->TroopProduceDic, std::move(produce), "troop produce info = ", line);
    });
}

void NetLoader::_loadTroopSound(std::string_view text) {
    LogEntry("parse troopsound info ==> ", text);
    if (InfoManager* registry = Registry("troopsound")) {
        LoadParsedRows(text, registry->TroopSoundDic, "troop sound info = ");
    }
}

void NetLoader::_loadTroopVoice(std::string_view text) {
    LogEntry("parse troopvoice info ==> ", text);
    if (InfoManager* registry = Registry("troopphonetic")) {
        LoadParsedRows(text, registry->TroopVoiceDic, "troop voice info = ");
    }
}

void NetLoader::_loadClips(std::string_view text) {
    LogEntry("parse clips info ==> ", text);
    if (InfoManager* registry = Registry("clips")) {
        registry->ClipsDic.TryAdd(kDefaultRecordID, ClipsInfo{});
        LoadParsedRows(text, registry->ClipsDic, "clips info = ");
    }
}

void NetLoader::_loadTroopClips(std::string_view text) {
    LogEntry("parse troopclips info ==> ", text);
    if (InfoManager* registry = Registry("troopclips")) {
        LoadParsedRows(text, registry->TroopClipsDic, "troopclips info = ");
    }
}

void NetLoader::_loadSupport(std::string_view text) {
    LogEntry("parse support info ==> ", text);
    if (InfoManager* registry = Registry("support")) {
        LoadParsedRows(text, registry->SupportDic, "support info = ");
    }
}

void NetLoader::_loadText(std::string_view text) {
    LogEntry("parse text info ==> ", text);
    if (InfoManager* registry = Registry("text")) {
        LoadParsedRows(text, registry->TextDic, "text info = ");
    }
}

void NetLoader::_loadStory(std::string_view text) {
    LogEntry("parse story info ==> ", text);
    if (InfoManager* registry = Registry("story")) {
        LoadParsedRows(text, registry->StoryDic, "story info = ");
    }
}

void NetLoader::_loadFort(std::string_view text) {
    LogEntry("parse fort info ==> ", text);
    if (InfoManager* registry = Registry("fort")) {
        LoadParsedRows(text, registry->FortDic, "fort info = ");
    }
}

void NetLoader::_loadAttachment(std::string_view text) {
    LogEntry("parse attachment info ==> ", text);
    if (InfoManager* registry = Registry("attachment")) {
        // Troops and forts are already in the registry by now, which resolving the map pieces
        // depends on.
        LoadEveryRow(text, registry->AttachmentDic, "stage attachment info = ");
    }
}

void NetLoader::_loadEndless(std::string_view text) {
    LogEntry("parse endless info ==> ", text);
    if (InfoManager* registry = Registry("endless")) {
        LoadEveryRow(text, registry->EndlessDic, "endless info = ");
        // Built only after every row is filed, because the lists hold pointers to the records that
        // EndlessDic owns. A row dropped as a duplicate is not in that map and so reaches no wave
        // list.
        BuildEndlessWaveLists(registry->EndlessDic, registry->EndlessExpanDic);
    }
}
