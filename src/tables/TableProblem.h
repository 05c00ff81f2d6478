#pragma once
// One broken link found by the registry check.

#include <set>
#include <string>
#include <utility>
#include <vector>

struct TableProblem {
    std::string Table;    ///< table of the record that holds the link ("stage", "troop", ...)
    int RecordID = 0;     ///< ID of that record
    std::string Column;   ///< field that holds the link ("BaseProduceID", "AttackName" ...)
    int Value = 0;        ///< the link id
    std::string Missing;  ///< registry map that does not hold it ("TroopProduceDic")
    std::string Message;  ///< the line written to the error log
};

/// The problems of one check, each message once (a troop named by several production lists is
/// checked several times but reported once).
class TableProblemReport {
public:
    /// Writes the problem's message to the error log and keeps it, unless it was seen before.
    void Add(TableProblem problem);
    const std::vector<TableProblem>& Problems() const { return _problems; }
    std::vector<TableProblem> TakeProblems() { return std::move(_problems); }

private:
    std::vector<TableProblem> _problems;
    std::set<std::string> _seen;
};
