#pragma once
// One problem of the loaded tables: a broken link found by the registry check, or, found while
// loading, a cell that did not read or a table whose text did not arrive.

#include <set>
#include <string>
#include <utility>
#include <vector>

struct TableProblem {
    enum class Kind {
        BrokenLink,    ///< a link id that names no record of the map it points into
        FailingCell,   ///< a number cell that did not read, or a cell that the row lacks
        MissingTable,  ///< a table whose text did not arrive: none of its records are loaded
    };

    std::string Table;    ///< table of the record that holds the link or the cell ("stage", "troop", ...)
    int RecordID = 0;     ///< broken link: ID of that record
    std::string Column;   ///< field that holds the link or the cell ("BaseProduceID", "AttackName" ...)
    int Value = 0;        ///< broken link: the link id
    std::string Missing;  ///< broken link: registry map that does not hold it ("TroopProduceDic")
    std::string Message;  ///< broken link: the error-log line; otherwise the whole line for designers
    Kind Type = Kind::BrokenLink;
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
