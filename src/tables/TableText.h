#pragma once
// The text rules every game table shares.
//
// A table is UTF-8 text split at LF into lines (empty pieces kept, a CR before the LF stays in
// the line) and each line split at commas into cells (no quoting; empty cells keep their
// place; text cells are never trimmed). Every number in every table is a signed 32-bit
// integer cell; a failing cell is reported on the debug log as
//   <table prefix><whole row>, parse <column> error = <cell text>
// and the reader goes on with the next column unless the column is required. While a loader
// has a TableReading open, each failing cell is also filed there with its place (TableReading.h).
//
// The views returned here point into the text they were made from; that text must outlive them.

#include <string>
#include <string_view>
#include <vector>

/// Reads `cell` as an integer: optional white space (space, tab, CR, LF, VT, FF), an optional
/// '+' or '-', one or more decimal digits, optional white space, value within int32.
/// Returns false and leaves `value` untouched for anything else (empty cell, decimal point,
/// thousands separator, any other character, overflow).
bool ReadTableInt(std::string_view cell, int& value);

/// The lines of a table text: split at every LF, empty pieces kept ("a\n" gives "a" and "").
std::vector<std::string_view> SplitTableLines(std::string_view text);

/// The cells of one row: split at every comma, empty cells kept ("" gives one empty cell).
std::vector<std::string_view> SplitTableCells(std::string_view row);

/// The name of a column of a row layout ("HP"); empty for a column that the layout does not
/// read. Failing cells are reported to designers under this name.
using ColumnNamer = std::string (*)(int column);

/// One row of a table being read, with the log prefix of its table.
///
/// A row with fewer cells than its layout reads each missing cell as a failing cell: number
/// cells fail (and are logged with an empty cell text), text cells read empty and are logged
/// the same way, so a cut-off row always shows in the log.
class TableRow {
public:
    /// `prefix` names the table in log lines ("troop info = "); both views must outlive the row.
    /// `names` names the columns of the row's layout (none: failing cells go by number only).
    TableRow(std::string_view prefix, std::string_view row, ColumnNamer names = nullptr);

    std::string_view Prefix() const { return _prefix; }
    std::string_view Text() const { return _row; }
    int CellCount() const { return static_cast<int>(_cells.size()); }
    bool HasCell(int column) const { return column >= 0 && column < CellCount(); }
    /// The cell text, or empty when the row has no such cell.
    std::string_view Cell(int column) const { return HasCell(column) ? _cells[column] : std::string_view(); }
    /// The layout's name of `column`; empty when the row has no names or the layout none there.
    std::string ColumnName(int column) const { return _names != nullptr ? _names(column) : std::string(); }

    /// Reads an integer cell; on failure (missing cell included) writes the parse-error line,
    /// leaves `value` untouched and returns false.
    bool ReadInt(int column, int& value) const;
    /// Reads an integer cell without any log line (cells whose failure is part of the layout).
    bool PeekInt(int column, int& value) const;
    /// The text cell as it stands; a missing cell reads empty and writes the parse-error line.
    std::string ReadText(int column) const;

    /// Writes "<prefix><row>, parse <column> error = <cell>" and files the cell with the open
    /// TableReading, if any.
    void LogCellError(int column) const;
    /// Writes "<prefix><row>, column <column> names no <table> record, id = <id>": a link id
    /// that the table it points into does not hold (error log). The caller leaves the link empty.
    void LogMissingLink(int column, std::string_view table, int id) const;

private:
    std::string_view _prefix;
    std::string_view _row;
    ColumnNamer _names;
    std::vector<std::string_view> _cells;
};
