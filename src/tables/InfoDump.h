#pragma once
// Texts for designers: the whole registry as JSON ("armorfront tables dump") and the report
// of the registry check ("armorfront tables validate").

#include "tables/TableProblem.h"

#include <string>
#include <vector>

class InfoManager;

/// The registry as one JSON object: every map and list of InfoManager under its field name,
/// plus "Process" (the loader's step count). A map is an array of [key, record] pairs in
/// registration order; a record is an object of all its fields by name; a linked record is
/// the key it is registered under, its ID or -1 for a default record (null when the link is
/// empty); NormalStageList and the EndlessExpanDic lists are arrays of IDs; 3-vectors are
/// [x, y, z]; floats print as the shortest text that reads back as the same float. Indented by
/// two spaces.
std::string DumpInfos(const InfoManager& registry, int process);

/// One line per problem, then "<count> problem(s)"; an empty list gives "0 problems". A broken
/// link reads "stage 3 BaseProduceID = 7: not in TroopProduceDic (stage id = 3 , no produce
/// id = 7)"; a failing cell or a missing table is its message.
std::string FormatValidationReport(const std::vector<TableProblem>& problems);
