#pragma once
// The table text being read, so that its failing cells reach designers with their place.
//
// A cell that fails to read only writes a debug line, which nobody sees in a normal run. While
// a loader has a TableReading open for a table text, every failing cell of every TableRow is
// also filed as a problem naming the table's file, the line (counted from 1, as editors do),
// the column (counted from 1, as spreadsheets do), the column's name in the row layout and its
// label in the file's header line, and what is wrong with the cell:
//   troop.txt line 3, column 30 HP (生命): "12x" is not a whole number (-2147483648 to 2147483647)
// A row cut off before the end of its layout is filed once, at its first missing cell.
// Loading runs on the main thread, one table at a time; one reading is open at a time, and
// without one failing cells are only logged.

#include "tables/TableProblem.h"

#include <string>
#include <string_view>
#include <vector>

class TableRow;

class TableReading {
public:
    /// Opens the reading of table `table` ("troop", its file "troop.txt"), whose whole text is
    /// `text` (line 0 is its header); failing cells are appended to `problems`. `text` and
    /// `problems` must outlive the reading.
    TableReading(std::string table, std::string_view text, std::vector<TableProblem>& problems);
    ~TableReading();
    TableReading(const TableReading&) = delete;
    TableReading& operator=(const TableReading&) = delete;

    /// The rows read from now on come from line `index` of the text (0-based, 0 the header).
    /// Does nothing when no reading is open.
    static void AtLine(int index);
    /// Files cell `column` of `row` as a failing cell of the open reading; nothing when none is.
    static void FileFailingCell(const TableRow& row, int column);

private:
    void _file(const TableRow& row, int column);

    static inline TableReading* _open = nullptr;

    TableReading* _outer;
    std::string _table;
    std::vector<std::string_view> _header;
    int _line = 0;
    bool _cutReported = false;  ///< the row of _line is cut off and that was filed
    std::vector<TableProblem>& _problems;
};
