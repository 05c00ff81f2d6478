/*
 * Pins down the lowest layer of table reading: which cell texts count as integers, how text splits
 * into lines and cells, and what TableRow logs when a cell fails or is absent. Splitting keeps
 * every piece as it is, and whitespace is dropped only when a number is read.
 */
#include "engine_interfaces/Log.h"
#include "tables/TableText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The value counts only when reads is true.
struct IntCase {
    std::string cell;
    bool reads;
    int value;
};

TEST(TableTextTest, NumberRule) {
    // Whitespace is allowed around the number but not inside it, with at most one sign and a
    // result that fits 32 bits. The lowest value is written as -2147483647 - 1 because 2147483648
    // alone does not fit an int.
    const std::vector<IntCase> cases = {
        {"0", true, 0},
        {"42", true, 42},
        {"+7", true, 7},
        {"-7", true, -7},
        {"007", true, 7},
        {" \t12\r", true, 12},
        {"\v\f-3 \n", true, -3},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"\r", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"1,000", false, 0},
        {"1 000", false, 0},
        {"+-1", false, 0},
        {"- 3", false, 0},  // the sign sits right before the digits
        {"+ 3", false, 0},
        {"-\t3", false, 0},
        {"12a", false, 0},
        {"abc", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"\xEF\xBC\x91", false, 0},  // full-width digit one
    };
    for (const IntCase& c : cases) {
        // No case yields 12345, so finding it afterwards proves that a failed read left the output
        // alone.
        int value = 12345;
        EXPECT_EQ(ReadTableInt(c.cell, value), c.reads) << "cell \"" << c.cell << "\"";
        EXPECT_EQ(value, c.reads ? c.value : 12345) << "cell \"" << c.cell << "\"";
    }
}

TEST(TableTextTest, LinesKeepEmptyPiecesAndCarriageReturns) {
    // Only the newline splits: the "\r" stays on "a", the blank line is kept, and the final
    // newline leaves one more empty piece.
    EXPECT_EQ(SplitTableLines("a\r\nb\n\nc\n"), (std::vector<std::string_view>{"a\r", "b", "", "c", ""}));
    EXPECT_EQ(SplitTableLines(""), (std::vector<std::string_view>{""}));
    EXPECT_EQ(SplitTableLines("a\rb"), (std::vector<std::string_view>{"a\rb"}));
}

TEST(TableTextTest, CellsKeepEmptyCellsUntrimmed) {
    EXPECT_EQ(SplitTableCells(" a,,b ,\r"), (std::vector<std::string_view>{" a", "", "b ", "\r"}));
    EXPECT_EQ(SplitTableCells(""), (std::vector<std::string_view>{""}));
}

TEST(TableTextTest, FailingCellsWriteTheParseErrorLine) {
    engine::LogCapture log;
    TableRow row("troop info = ", "x,,3");
    int value = 9;
    EXPECT_FALSE(row.ReadInt(0, value));
    EXPECT_FALSE(row.ReadInt(1, value));
    EXPECT_TRUE(row.ReadInt(2, value));
    EXPECT_EQ(value, 3);
    // Two failures give two lines; the successful read of column 2 logs nothing.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "troop info = x,,3, parse 0 error = x");
    EXPECT_EQ(log.Lines()[1].text, "troop info = x,,3, parse 1 error = ");
}

TEST(TableTextTest, MissingCellsFailAndAreLogged) {
    engine::LogCapture log;
    TableRow row("rank info = ", "1,name");
    int value = 5;
    EXPECT_FALSE(row.ReadInt(4, value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(row.ReadText(3), "");
    // PeekInt fails like ReadInt on an absent cell but stays silent, which is why three misses
    // leave two log lines.
    EXPECT_FALSE(row.PeekInt(7, value));
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "rank info = 1,name, parse 4 error = ");
    EXPECT_EQ(log.Lines()[1].text, "rank info = 1,name, parse 3 error = ");
}

}  // namespace
