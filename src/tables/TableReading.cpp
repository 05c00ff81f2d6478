#include "tables/TableReading.h"

#include "tables/TableText.h"

#include <cstdio>
#include <utility>

namespace {

/// The cell as it can be printed on one line: control characters (a CR left by CR LF line ends,
/// a tab) are written as escapes.
std::string Printable(std::string_view cell) {
    std::string text;
    for (char c : cell) {
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\t') {
            text += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\x%02x", static_cast<unsigned char>(c));
            text += escape;
        } else {
            text += c;
        }
    }
    return text;
}

/// What is wrong with a failing cell. Only number cells fail on what they hold; a text cell
/// fails only when the row is too short to have it.
std::string Fault(const TableRow& row, int column) {
    if (!row.HasCell(column)) {
        return "missing with every later column, the row ends after " + std::to_string(row.CellCount()) +
               " cells";
    }
    if (row.Cell(column).empty()) {
        return "empty, a whole number is needed";
    }
    return "\"" + Printable(row.Cell(column)) + "\" is not a whole number (-2147483648 to 2147483647)";
}

std::string_view WithoutCarriageReturn(std::string_view label) {
    return !label.empty() && label.back() == '\r' ? label.substr(0, label.size() - 1) : label;
}

}  // namespace

TableReading::TableReading(std::string table, std::string_view text, std::vector<TableProblem>& problems)
    : _outer(_open),
      _table(std::move(table)),
      _header(SplitTableCells(SplitTableLines(text).front())),
      _problems(problems) {
    _open = this;
}

TableReading::~TableReading() {
    _open = _outer;
}

void TableReading::AtLine(int index) {
    if (_open != nullptr) {
        _open->_line = index;
        _open->_cutReported = false;
    }
}

void TableReading::FileFailingCell(const TableRow& row, int column) {
    if (_open != nullptr) {
        _open->_file(row, column);
    }
}

void TableReading::_file(const TableRow& row, int column) {
    // Every cell past the end of a cut-off row fails; the first tells the designer enough.
    if (!row.HasCell(column)) {
        if (_cutReported) {
            return;
        }
        _cutReported = true;
    }
    const std::string name = row.ColumnName(column);
    std::string message =
        _table + ".txt line " + std::to_string(_line + 1) + ", column " + std::to_string(column + 1);
    if (!name.empty()) {
        message += " " + name;
    }
    const std::string_view label = column < static_cast<int>(_header.size())
                                       ? WithoutCarriageReturn(_header[column])
                                       : std::string_view();
    if (!label.empty()) {
        message += " (" + Printable(label) + ")";
    }
    message += ": " + Fault(row, column);
    TableProblem problem;
    problem.Table = _table;
    problem.Column = name;
    problem.Message = std::move(message);
    problem.Type = TableProblem::Kind::FailingCell;
    _problems.push_back(std::move(problem));
}
