#pragma once
// Fetches the 23 game tables, one after another, from the application's resources or from the
// table server, and hands each text to the loader of its table, which files the records in
// InfoManager::One. The run-state machine starts it with LoadInfos() and polls
// Process / Total until it reaches 1.

#include "engine_interfaces/HttpClient.h"
#include "engine_interfaces/Routine.h"
#include "engine_interfaces/StateVisitor.h"
#include "game_flow/BaseController.h"
#include "tables/TableProblem.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class InfoManager;

class NetLoader : public BaseController<NetLoader> {
public:
    /// Base address of the table server; a table is fetched from URL + name + ".txt".
    static inline std::string URL = "http://127.0.0.1:8000/infos/";
    /// True: read the tables from the resources "Infos/" + name; false: fetch them.
    static inline bool Release = false;
    /// When set, reading from resources takes <LocalDirectory>/<name>.txt in place of the
    /// resource "Infos/" + name (designers' tables on disk); empty: the resources.
    static inline std::filesystem::path LocalDirectory;
    /// [ms] time the whole load from the server may take (a setting). Each request gets what
    /// is left; once it is spent, the tables not yet fetched are skipped at once, each with a
    /// log line, and loading ends as usual.
    static inline long LoadTimeoutMs = 30000;

    static inline const std::string TroopUrl = "troop";
    static inline const std::string AttackUrl = "attack";
    static inline const std::string EffectUrl = "effect";
    static inline const std::string HitUrl = "hit";
    static inline const std::string PriorityUrl = "priority";
    static inline const std::string RankUrl = "rank";
    static inline const std::string RepairUrl = "repair";
    static inline const std::string RetreatUrl = "retreat";
    static inline const std::string SkillUrl = "skill";
    static inline const std::string SoundUrl = "sound";
    static inline const std::string StageUrl = "stage";
    static inline const std::string TroopEffectUrl = "troopeffect";
    static inline const std::string TroopProduceUrl = "troopproduce";
    static inline const std::string TroopSoundUrl = "troopsound";
    static inline const std::string TroopVoiceUrl = "troopphonetic";
    static inline const std::string ClipsUrl = "clips";
    static inline const std::string TroopClipsUrl = "troopclips";
    static inline const std::string SupportUrl = "support";
    static inline const std::string TextUrl = "text";
    static inline const std::string StoryUrl = "story";
    static inline const std::string FortUrl = "fort";
    static inline const std::string AttachmentUrl = "attachment";
    static inline const std::string EndlessUrl = "endless";

    static constexpr int kTableCount = 23;

    /// Table steps begun so far: reading resources ends at 24, fetching at 23.
    int Process = 0;
    /// Always 23.
    int Total = kTableCount;

    /// One table: its name and its loader.
    struct Table {
        const std::string* Name;
        void (NetLoader::*Load)(std::string_view text);
    };
    /// The tables in the order they are read: later readers look up records of earlier ones.
    static const std::array<Table, kTableCount>& Tables();

    /// Starts reading from resources when Release is true, otherwise fetching from the server,
    /// as a routine owned by this controller.
    void LoadInfos();

    /// The HTTP client the server source fetches with (not owned; it must outlive the loading).
    /// Without one every request fails at once: each table is logged and skipped.
    void SetHttpClient(engine::HttpClient* client) { _http = client; }

    /// What went wrong while loading, in load order: each table whose text did not arrive
    /// (Kind::MissingTable: where from and why) and each cell that failed to read
    /// (Kind::FailingCell: file, line and column). Loading goes on past every one of them.
    const std::vector<TableProblem>& LoadProblems() const { return _loadProblems; }
    /// Everything wrong with the tables as loaded: LoadProblems(), then the broken links that
    /// `registry`.Validate() finds (a table that did not arrive explains the links into it).
    std::vector<TableProblem> CheckTables(const InfoManager& registry) const;
    /// A 64-bit hash (FNV-1a) of the tables loaded so far, in load order: each table's name and
    /// whole text, or its name alone, marked, when it did not load. Two runs with equal hashes
    /// played on the same tables.
    uint64_t TableSetHash() const { return _tableSetHash; }

    engine::Routine _loadFromLocal();
    engine::Routine _loadFromServer();
    /// URL + name + ".txt", also written to the debug log.
    std::string _getUrl(const std::string& name);

    // The per-table loaders: each takes the whole text of its table and files its records in
    // InfoManager::One (without a registry they log an error and do nothing).
    void _loadTroop(std::string_view text);
    void _loadAttack(std::string_view text);
    void _loadEffect(std::string_view text);
    void _loadHit(std::string_view text);
    void _loadPriority(std::string_view text);
    void _loadRank(std::string_view text);
    void _loadRepair(std::string_view text);
    void _loadRetreat(std::string_view text);
    void _loadSkill(std::string_view text);
    void _loadSound(std::string_view text);
    void _loadStage(std::string_view text);
    void _loadTroopEffect(std::string_view text);
    void _loadTroopProduce(std::string_view text);
    void _loadTroopSound(std::string_view text);
    void _loadTroopVoice(std::string_view text);
    void _loadClips(std::string_view text);
    void _loadTroopClips(std::string_view text);
    void _loadSupport(std::string_view text);
    void _loadText(std::string_view text);
    void _loadStory(std::string_view text);
    void _loadFort(std::string_view text);
    void _loadAttachment(std::string_view text);
    void _loadEndless(std::string_view text);

protected:
    void InAwake() override;

private:
    /// Starts the GET of one table from `url`, to end within `timeLimitMs`; null (logged)
    /// without an HTTP client.
    std::shared_ptr<engine::HttpRequest> _requestTable(const std::string& url, long timeLimitMs);
    /// Skips a table that the load's deadline left no time for: one log line, and filed as a
    /// table that did not arrive.
    void _skipLateTable(const Table& table);
    /// Hands a completed response to the table's loader; a failed request (or none) is logged
    /// and the table skipped.
    void _takeResponse(const Table& table, const std::string& url, const engine::HttpRequest* request);
    /// Reads one table from the resources; a missing resource is logged and skipped.
    void _readLocalTable(const Table& table);
    /// Runs the table's loader on its text, its failing cells filed in the load problems.
    void _loadTable(const Table& table, std::string_view text);
    /// Files a table that did not arrive from `source` because of `reason`.
    void _reportMissingTable(const Table& table, const std::string& source, const std::string& reason);
    /// Folds one table into TableSetHash(); no text: the table did not load.
    void _hashTable(const Table& table, const std::string_view* text);

    engine::HttpClient* _http = nullptr;
    std::vector<TableProblem> _loadProblems;
    uint64_t _tableSetHash = engine::kBytesHashStart;
};
