#pragma once
// Column layouts of the plain tables: one entry per cell, in column order, naming the record
// field it fills and how the cell is read. The same list drives the reader and the registry
// dump, so a field's name, column and scale are written down once.

#include "tables/TableText.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

template <class Record>
struct CellField {
    enum class Rule {
        Integer,        ///< the integer as it stands
        Text,           ///< the cell unchanged
        ZeroIsTrue,     ///< bool: true for 0, false for any other integer or a failing cell
        Quotient,       ///< float: integer / Divisor as a floating-point division
        WholeQuotient,  ///< float: integer / Divisor in integer arithmetic (remainder dropped)
    };
    using Member = std::variant<int Record::*, float Record::*, bool Record::*, std::string Record::*>;
    /// Called after an integer cell has read `id`: resolves the record that the id names.
    using LinkResolver = void (*)(Record& record, const TableRow& row, int column, int id);

    const char* Name;
    Member Field;
    Rule ReadRule = Rule::Integer;
    int Divisor = 1;
    bool Required = false;
    LinkResolver OnRead = nullptr;
};

template <class R>
CellField<R> IntCell(const char* name, int R::*field) {
    return {name, field, CellField<R>::Rule::Integer};
}
/// An integer cell whose failure ends the row.
template <class R>
CellField<R> RequiredIntCell(const char* name, int R::*field) {
    return {name, field, CellField<R>::Rule::Integer, 1, true};
}
/// An integer link id; `resolver` runs when the cell reads.
template <class R>
CellField<R> LinkCell(const char* name, int R::*field, typename CellField<R>::LinkResolver resolver) {
    return {name, field, CellField<R>::Rule::Integer, 1, false, resolver};
}
template <class R>
CellField<R> TextCell(const char* name, std::string R::*field) {
    return {name, field, CellField<R>::Rule::Text};
}
template <class R>
CellField<R> ZeroIsTrueCell(const char* name, bool R::*field) {
    return {name, field, CellField<R>::Rule::ZeroIsTrue};
}
template <class R>
CellField<R> ScaledCell(const char* name, float R::*field, int divisor) {
    return {name, field, CellField<R>::Rule::Quotient, divisor};
}
template <class R>
CellField<R> WholeScaledCell(const char* name, float R::*field, int divisor, bool required = false) {
    return {name, field, CellField<R>::Rule::WholeQuotient, divisor, required};
}

/// Reads the cells of `row` into `record` following `layout` (entry i reads column i).
/// A failing number cell is logged and leaves its field as it was; a failing required cell ends
/// the row: returns false at once. Returns true when every required cell has read.
template <class R>
bool ReadCells(const TableRow& row, R& record, const std::vector<CellField<R>>& layout) {
    using Rule = typename CellField<R>::Rule;
    for (int column = 0; column < static_cast<int>(layout.size()); ++column) {
        const CellField<R>& cell = layout[column];
        if (cell.ReadRule == Rule::Text) {
            record.*std::get<std::string R::*>(cell.Field) = row.ReadText(column);
            continue;
        }
        int value = 0;
        if (!row.ReadInt(column, value)) {
            if (cell.Required) {
                return false;
            }
            continue;
        }
        switch (cell.ReadRule) {
            case Rule::Integer:
                record.*std::get<int R::*>(cell.Field) = value;
                break;
            case Rule::ZeroIsTrue:
                record.*std::get<bool R::*>(cell.Field) = value == 0;
                break;
            case Rule::Quotient:
                record.*std::get<float R::*>(cell.Field) =
                    static_cast<float>(value) / static_cast<float>(cell.Divisor);
                break;
            case Rule::WholeQuotient:
                record.*std::get<float R::*>(cell.Field) = static_cast<float>(value / cell.Divisor);
                break;
            case Rule::Text:
                break;
        }
        if (cell.OnRead != nullptr) {
            cell.OnRead(record, row, column, value);
        }
    }
    return true;
}

/// The field name of column `column` of R::Layout(); empty past its end.
template <class R>
std::string LayoutColumnName(int column) {
    const auto& layout = R::Layout();
    return column >= 0 && column < static_cast<int>(layout.size()) ? layout[column].Name : "";
}

/// Reads the row `infos` of a table of R records following R::Layout() (as ReadCells), its
/// failing cells named by the layout; `prefix` names the table in log lines.
template <class R>
bool ReadLayoutRow(std::string_view prefix, std::string_view infos, R& record) {
    return ReadCells(TableRow(prefix, infos, &LayoutColumnName<R>), record, R::Layout());
}
