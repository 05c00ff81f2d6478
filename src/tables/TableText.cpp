/*
 * Cuts table text into lines and cells and reads number cells as ints. A TableRow splits its row
 * once, when built, and its readers then index those views, so a cell is copied only when ReadText
 * returns it. ReadInt and ReadText send a failure through LogCellError, which writes the debug
 * line and then passes the row to TableReading; PeekInt does neither.
 */
#include "tables/TableText.h"

#include "engine_interfaces/Log.h"
#include "tables/TableReading.h"

#include <cstdint>

namespace {

// Compares by hand because std::isspace depends on the locale and is undefined for the negative
// char values that UTF-8 bytes can give.
bool IsTableSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// N separators give N + 1 pieces, so the result is never empty; TableReading takes front() of the
// split lines without a check.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

bool ReadTableInt(std::string_view cell, int& value) {
    size_t at = 0;
    const size_t size = cell.size();
    while (at < size && IsTableSpace(cell[at])) {
        ++at;
    }
    bool negative = false;
    if (at < size && (cell[at] == '+' || cell[at] == '-')) {
        negative = cell[at] == '-';
        ++at;
    }
    const size_t firstDigit = at;
    // The magnitude may reach 2^31 for the most negative value; anything past it has overflowed.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t magnitude = 0;
    // Testing the limit after every digit keeps magnitude far inside 64 bits however long the cell
    // is. "2147483648" fails at its last digit, while "-2147483648" just reaches its limit and
    // passes.
    while (at < size && IsDigit(cell[at])) {
        magnitude = magnitude * 10 + (cell[at] - '0');
        if (magnitude > limit) {
            return false;
        }
        ++at;
    }
    // Rejects an empty cell, a lone sign and "- 5", since no space is skipped after the sign.
    if (at == firstDigit) {
        return false;
    }
    while (at < size && IsTableSpace(cell[at])) {
        ++at;
    }
    if (at != size) {
        return false;
    }
    // The sign is applied in 64 bits because 2147483648 does not fit an int before it is negated.
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

std::vector<std::string_view> SplitTableLines(std::string_view text) {
    return Split(text, '\n');
}

std::vector<std::string_view> SplitTableCells(std::string_view row) {
    return Split(row, ',');
}

TableRow::TableRow(std::string_view prefix, std::string_view row, ColumnNamer names)
    : _prefix(prefix), _row(row), _names(names), _cells(SplitTableCells(row)) {}

bool TableRow::ReadInt(int column, int& value) const {
    if (PeekInt(column, value)) {
        return true;
    }
    LogCellError(column);
    return false;
}

bool TableRow::PeekInt(int column, int& value) const {
    // HasCell must come first, as it guards the index into _cells.
    return HasCell(column) && ReadTableInt(_cells[column], value);
}

std::string TableRow::ReadText(int column) const {
    if (!HasCell(column)) {
        LogCellError(column);
        return {};
    }
    return std::string(_cells[column]);
}

void TableRow::LogCellError(int column) const {
    std::string line;
    std::string_view cell = Cell(column);
    line.reserve(_prefix.size() + _row.size() + cell.size() + 32);
    line.append(_prefix).append(_row).append(", parse ").append(std::to_string(column));
    line.append(" error = ").append(cell);
    engine::Log::Debug(line);
    TableReading::FileFailingCell(*this, column);
}

void TableRow::LogMissingLink(int column, std::string_view table, int id) const {
    std::string line;
    line.append(_prefix).append(_row).append(", column ").append(std::to_string(column));
    line.append(" names no ").append(table).append(" record, id = ").append(std::to_string(id));
    engine::Log::Error(line);
}
