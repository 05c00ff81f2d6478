/*
 * Turns the loaded registry into one JSON text, and a list of table problems into a plain report.
 * DumpInfos goes through the maps of InfoManager; RecordsJson passes a map to PairsJson, which
 * calls the RecordJson overload that fits the record's type. Those overloads follow the record's
 * own Layout() or Slots() description where they can and name the members otherwise. Links inside
 * a record are written as ids, so linked records do not nest. The JSON type keeps insertion order,
 * so the order of the statements here is the order of the output.
 */
#include "tables/InfoDump.h"

#include "engine_interfaces/Json.h"
#include "tables/InfoManager.h"

#include <charconv>
#include <cstdlib>

namespace {

using Json = nlohmann::ordered_json;

/// A float as the double whose shortest text equals the float's shortest text, so 0.05f
/// prints as 0.05 and not as the widened 0.05000000074505806.
Json FloatJson(float value) {
    // The shortest text of a float needs about 15 characters at most, as in -1.17549435e-38, so 32
    // leave ample room. One is held back for the terminator: to_chars writes none and strtod needs
    // it.
    char text[32];
    auto end = std::to_chars(text, text + sizeof(text) - 1, value).ptr;
    *end = '\0';
    // An infinite or NaN value survives this round trip, and the JSON library then prints it as
    // null.
    return std::strtod(text, nullptr);
}

Json VectorJson(const glm::vec3& v) {
    return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
}

// For links of which only the pointer is at hand. A default record would show as 0 here, so a
// record that also keeps the id cell uses the two-argument form.
template <class Record>
Json LinkJson(const Record* record) {
    return record != nullptr ? Json(record->ID) : Json(nullptr);
}

/// A link resolved from the id `key` as the key it names. The default records under -1 carry
/// an ID of 0, so their own ID would read as a link to record 0.
template <class Record>
Json LinkJson(const Record* record, int key) {
    return record != nullptr ? Json(key) : Json(nullptr);
}

template <class Value, class Convert>
Json PairsJson(const OrderedMap<Value>& map, Convert toJson) {
    // Pairs in an array keep the integer keys as numbers, which JSON object keys cannot be.
    // Starting from array() makes an empty map print as [] and not as null.
    Json pairs = Json::array();
    for (const auto& entry : map) {
        pairs.push_back(Json::array({entry.Key, toJson(entry.Item)}));
    }
    return pairs;
}

template <class Record>
Json CellsJson(const Record& record) {
    using Rule = typename CellField<Record>::Rule;
    Json object = Json::object();
    for (const CellField<Record>& cell : Record::Layout()) {
        // The rule decides which kind of member pointer the cell must hold: int for Integer,
        // string for Text, bool for ZeroIsTrue, float for both quotients. A layout entry that
        // pairs them differently makes std::get throw, and a rule without a case here would leave
        // its cell out of the dump.
        switch (cell.ReadRule) {
            case Rule::Integer:
                object[cell.Name] = record.*std::get<int Record::*>(cell.Field);
                break;
            case Rule::Text:
                object[cell.Name] = record.*std::get<std::string Record::*>(cell.Field);
                break;
            case Rule::ZeroIsTrue:
                object[cell.Name] = record.*std::get<bool Record::*>(cell.Field);
                break;
            case Rule::Quotient:
            case Rule::WholeQuotient:
                object[cell.Name] = FloatJson(record.*std::get<float Record::*>(cell.Field));
                break;
        }
    }
    return object;
}

template <class Record>
Json RunsJson(const Record& record) {
    Json object = Json::object();
    object["ID"] = record.ID;
    for (const SoundRun<Record>& run : Record::Layout()) {
        if (auto* value = std::get_if<int Record::*>(&run.Field)) {
            // `value` points at the stored member pointer, so one star fetches that pointer and
            // `.*` applies it to the record.
            object[run.Name] = record.**value;
        } else {
            object[run.Name] = record.*std::get<std::vector<int> Record::*>(run.Field);
        }
    }
    return object;
}

// This overload and the eight after it differ only in the record type; they exist so that
// RecordsJson can call one name for every map.
Json RecordJson(const TroopInfo& info) {
    return CellsJson(info);
}
Json RecordJson(const StageInfo& info) {
    return CellsJson(info);
}
Json RecordJson(const RankInfo& info) {
    return CellsJson(info);
}
Json RecordJson(const EndlessInfo& info) {
    return CellsJson(info);
}
Json RecordJson(const SupportInfo& info) {
    return CellsJson(info);
}
Json RecordJson(const TextInfo& info) {
    return CellsJson(info);
}
Json RecordJson(const EffectInfo& info) {
    return CellsJson(info);
}
Json RecordJson(const ClipsInfo& info) {
    return CellsJson(info);
}
Json RecordJson(const SoundInfo& info) {
    return CellsJson(info);
}
// The two fields after the runs are added by hand because RunsJson writes only the ID and what the
// layout lists.
Json RecordJson(const TroopSoundInfo& info) {
    Json object = RunsJson(info);
    object["ReloadTime"] = FloatJson(info.ReloadTime);
    object["Weak"] = info.Weak;
    return object;
}
Json RecordJson(const TroopVoiceInfo& info) {
    return RunsJson(info);
}

// The cells come first, then one entry for each resolved effect link. An id of -1 that resolved to
// the default effect prints as -1, while an unresolved link prints as null.
Json RecordJson(const FortInfo& info) {
    Json object = CellsJson(info);
    object["HoldEffectInfo"] = LinkJson(info.HoldEffectInfo, info.HoldEffectID);
    object["KeepEffectInfo"] = LinkJson(info.KeepEffectInfo, info.KeepEffectID);
    object["ScopeEffectInfo"] = LinkJson(info.ScopeEffectInfo, info.ScopeEffectID);
    return object;
}

Json RecordJson(const StoryInfo& info) {
    Json object = CellsJson(info);
    object["TitleValue"] = info.TitleValue;
    object["ContentValue"] = info.ContentValue;
    return object;
}

Json RecordJson(const AttackInfo& info) {
    return {{"ID", info.ID}, {"Map", PairsJson(info.Map, [](float factor) { return FloatJson(factor); })}};
}

Json RecordJson(const HitInfo& info) {
    return {{"ID", info.ID}, {"Map", PairsJson(info.Map, [](int chance) { return Json(chance); })}};
}

// The nested braces build an object, not an array, because the inner pair starts with a string.
// Each slot then adds its id, name and position under the names that the slot itself supplies.
Json RecordJson(const TroopEffectInfo& info) {
    Json object = {{"ID", info.ID}};
    for (const TroopEffectInfo::Slot& slot : TroopEffectInfo::Slots()) {
        object[slot.IdName] = info.*slot.Id;
        object[slot.NameName] = info.*slot.Name;
        object[slot.PosName] = VectorJson(info.*slot.Pos);
    }
    object["ScopeEffect"] = info.ScopeEffect;
    object["ScopeEffectName"] = info.ScopeEffectName;
    object["ScopeAttack"] = info.ScopeAttack;
    object["ScopeAttackName"] = info.ScopeAttackName;
    return object;
}

Json RecordJson(const TroopClipsInfo& info) {
    Json object = {{"ID", info.ID}};
    for (const TroopClipsInfo::Slot& slot : TroopClipsInfo::Slots()) {
        object[slot.IdName] = info.*slot.Id;
        object[slot.NameName] = info.*slot.Name;
    }
    return object;
}

// The troop map prints as [key, troop ID] pairs, so an entry whose troop pointer is null still
// shows its key, with null beside it.
Json RecordJson(const TroopProduceInfo& info) {
    return {{"ID", info.ID},
            {"AllIds", info.AllIds},
            {"_troopMap", PairsJson(info.TroopMap(), [](const TroopInfo* troop) { return LinkJson(troop); })},
            {"_spaceLimit", info.SpaceLimit()}};
}

Json PieceJson(const TroopInAttachment& piece) {
    return {{"TroopInfo", LinkJson(piece.TroopInfo)},
            {"TroopHP", piece.TroopHP},
            {"TroopPosition", VectorJson(piece.TroopPosition)},
            {"TroopRotation", VectorJson(piece.TroopRotation)}};
}

Json PieceJson(const FortInAttachment& fort) {
    return {{"FortInfo", LinkJson(fort.FortInfo)},
            {"FortPosition", VectorJson(fort.FortPosition)},
            {"FortRotation", VectorJson(fort.FortRotation)}};
}

// Keeps the order of the vector, which matters where a position has a meaning, as in
// NormalStageList and the wave lists.
template <class Item, class Convert>
Json ListJson(const std::vector<Item>& items, Convert toJson) {
    Json list = Json::array();
    for (const Item& item : items) {
        list.push_back(toJson(item));
    }
    return list;
}

Json RecordJson(const AttachmentInfo& info) {
    // PieceJson is overloaded, so its bare name cannot be passed to a template; the generic lambda
    // lets the element type choose. VectorJson has a single form and is passed directly.
    auto piece = [](const auto& item) { return PieceJson(item); };
    return {{"ID", info.ID},
            {"Base", PieceJson(info.Base)},
            {"PreparePoints", ListJson(info.PreparePoints, VectorJson)},
            {"BarrackPoints", ListJson(info.BarrackPoints, VectorJson)},
            {"AttachBases", ListJson(info.AttachBases, piece)},
            {"Forts", ListJson(info.Forts, piece)},
            {"Camps", ListJson(info.Camps, piece)}};
}

// A RecordJson overload for a new record type has to stand above this template. Lookup at
// instantiation searches only the argument's own namespaces and would not find a later overload in
// this unnamed one.
template <class Record>
Json RecordsJson(const OrderedMap<Record>& map) {
    return PairsJson(map, [](const Record& record) { return RecordJson(record); });
}

template <class Record>
Json IdsJson(const std::vector<const Record*>& records) {
    return ListJson(records, [](const Record* record) { return LinkJson(record); });
}

}  // namespace

std::string DumpInfos(const InfoManager& registry, int process) {
    Json dump = Json::object();
    dump["StageDic"] = RecordsJson(registry.StageDic);
    dump["NormalStageList"] = IdsJson(registry.NormalStageList);
    dump["TroopProduceDic"] = RecordsJson(registry.TroopProduceDic);
    // Writes the full records and not just ids, so a listed troop appears here and again under
    // AllTroopDic. The pointers are followed unchecked, which relies on _loadTroop filing only
    // records it has just registered.
    dump["TroopDic"] =
        PairsJson(registry.TroopDic, [](const TroopInfo* troop) { return RecordJson(*troop); });
    dump["AllTroopDic"] = RecordsJson(registry.AllTroopDic);
    dump["TroopEffectDic"] = RecordsJson(registry.TroopEffectDic);
    dump["EffectDic"] = RecordsJson(registry.EffectDic);
    dump["HitDic"] = RecordsJson(registry.HitDic);
    dump["AttackDic"] = RecordsJson(registry.AttackDic);
    dump["ClipsDic"] = RecordsJson(registry.ClipsDic);
    dump["TroopClipsDic"] = RecordsJson(registry.TroopClipsDic);
    dump["SoundDic"] = RecordsJson(registry.SoundDic);
    dump["TroopSoundDic"] = RecordsJson(registry.TroopSoundDic);
    dump["TroopVoiceDic"] = RecordsJson(registry.TroopVoiceDic);
    dump["RankDic"] = RecordsJson(registry.RankDic);
    dump["SupportDic"] = RecordsJson(registry.SupportDic);
    dump["StoryDic"] = RecordsJson(registry.StoryDic);
    dump["TextDic"] = RecordsJson(registry.TextDic);
    dump["FortDic"] = RecordsJson(registry.FortDic);
    dump["AttachmentDic"] = RecordsJson(registry.AttachmentDic);
    dump["EndlessDic"] = RecordsJson(registry.EndlessDic);
    // Each wave list becomes an array of IDs in wave order, so index w in the output is still wave
    // w and index 0 the placeholder row.
    dump["EndlessExpanDic"] =
        PairsJson(registry.EndlessExpanDic,
                  [](const std::vector<const EndlessInfo*>& waves) { return IdsJson(waves); });
    dump["Process"] = process;
    // Table texts come from outside; a cell that is not valid UTF-8 is replaced, not fatal.
    return dump.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Only a broken link has its table, record, column and value printed; the other kinds carry their
// whole text in Message.
std::string FormatValidationReport(const std::vector<TableProblem>& problems) {
    std::string report;
    for (const TableProblem& problem : problems) {
        if (problem.Type != TableProblem::Kind::BrokenLink) {
            report += problem.Message + "\n";
            continue;
        }
        report += problem.Table + " " + std::to_string(problem.RecordID) + " " + problem.Column + " = " +
                  std::to_string(problem.Value) + ": not in " + problem.Missing + " (" + problem.Message +
                  ")\n";
    }
    report += std::to_string(problems.size()) + (problems.size() == 1 ? " problem\n" : " problems\n");
    return report;
}
