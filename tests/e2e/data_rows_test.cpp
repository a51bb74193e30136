// A batch's data file: CSV as spreadsheets write it (quotes, doubled quotes,
// line breaks inside cells, CRLF, a byte-order mark) and JSON lists of
// objects, read into rows of cells; what is wrong is named with its line.
#include "tools/ravelline_render/scene/data_rows.h"

#include <gtest/gtest.h>

#include "tools/ravelline_render/base/tool_errors.h"

namespace {

using ravelline_render::CellText;
using ravelline_render::DataTable;
using ravelline_render::InputError;
using ravelline_render::ParseCsvRows;
using ravelline_render::ParseJsonRows;
using ravelline_render::RowPlace;

// Every row's cells as text, "-" for an empty one.
std::vector<std::vector<std::string>> CellsOf(const DataTable& table) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : table.rows) {
    rows.emplace_back();
    // Empty cells come back as null, even a quoted "" one (see the sixth CSV case below), so "-"
    // is how the expected tables write them.
    for (const auto& cell : row.cells) rows.back().push_back(cell ? CellText(cell) : "-");
  }
  return rows;
}

TEST(DataRowsTest, CsvCellsAsSpreadsheetsWriteThem) {
  struct Case {
    std::string text;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> cells;
  };
  // Each case gives the CSV text, the header's column names and the cells of each data row. The
  // cases cover LF and CRLF endings, a last row with no line break, quoted commas and doubled
  // quotes, a line break inside quotes, and empty cells. They also cover blank lines before,
  // between and after rows, and a quote in the middle of an unquoted cell, which stays as it is.
  const std::vector<Case> cases{
      {"a,b\n1,2\n", {"a", "b"}, {{"1", "2"}}},
      {"a,b\r\n1,2\r\n3,4", {"a", "b"}, {{"1", "2"}, {"3", "4"}}},
      {"\xEF\xBB\xBF"
       "a\nx\n",
       {"a"},
       {{"x"}}},
      {"a,b\n\"x, y\",\"say \"\"hi\"\"\"\n", {"a", "b"}, {{"x, y", "say \"hi\""}}},
      {"a,b\n\"two\nlines\",z\n", {"a", "b"}, {{"two\nlines", "z"}}},
      {"a,b\n,2\n\"\",\n", {"a", "b"}, {{"-", "2"}, {"-", "-"}}},
      {"\na,b\n\n1,2\n\n", {"a", "b"}, {{"1", "2"}}},
      {"a\n 5 \" in\n", {"a"}, {{" 5 \" in"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DataTable table = ParseCsvRows(c.text, "rows.csv");
    EXPECT_EQ(table.columns, c.columns);
    EXPECT_EQ(CellsOf(table), c.cells);
    for (const auto& row : table.rows) {
      for (const auto& cell : row.cells) {
        if (cell) {
          // Every CSV cell carries typed, while the JSON test below expects a JSON string cell
          // without it.
          EXPECT_TRUE(cell->typed);
        }
      }
    }
  }
}

TEST(DataRowsTest, RowsKnowTheirNumberAndFirstLine) {
  const DataTable table = ParseCsvRows("name,text\na,\"x\ny\"\nb,z\n", "rows.csv");
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(RowPlace(table, table.rows[0]), "rows.csv: row 1 (line 2)");
  EXPECT_EQ(RowPlace(table, table.rows[1]), "rows.csv: row 2 (line 4)");
}

TEST(DataRowsTest, BadCsvIsNamedWithItsLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases{
      {"a,b\n1,\"open\n2,3\n", "rows.csv:2: a quoted cell is not closed"},
      {"a,b\n\"x\"y,2\n", "rows.csv:2: text after a closing quote"},
      {"a,b\n1,2\n1,2,3\n", "rows.csv: row 2 (line 3): 3 cells; the header names 2 columns"},
      {"a,a\n1,2\n", "rows.csv:1: the column \"a\" is named twice"},
      {"a,,c\n1,2,3\n", "rows.csv:1: column 2 has no name"},
      {"\n\n", "rows.csv: no header row naming the columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseCsvRows(c.text, "rows.csv");
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      // rfind(..., 0) only looks for a match starting at index 0, so this is a starts-with test:
      // text after the expected message may follow.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(DataRowsTest, JsonValuesAreTakenAsTheyStand) {
  // Columns come in the order keys are first seen across rows: DELAY_FRAMES from row 1, then
  // title.text from row 2. A key a row lacks and an explicit null both give an empty cell.
  const DataTable table = ParseJsonRows(
      R"([{"name": "a", "DELAY_FRAMES": 3}, {"name": "b", "title.text": "3", "DELAY_FRAMES": null}])", "rows.json");
  EXPECT_EQ(table.columns, (std::vector<std::string>{"name", "DELAY_FRAMES", "title.text"}));
  EXPECT_EQ(CellsOf(table), (std::vector<std::vector<std::string>>{{"a", "3", "-"}, {"b", "-", "3"}}));
  // JSON values keep their own type: the number 3 stays a number and the string "3" stays a
  // string, and that string is not marked typed as CSV cells are.
  EXPECT_TRUE(table.rows[0].cells[1]->value.is_number());
  EXPECT_TRUE(table.rows[1].cells[2]->value.is_string());
  EXPECT_FALSE(table.rows[1].cells[2]->typed);
  // JSON rows have no line, so RowPlace gives only the row number.
  EXPECT_EQ(RowPlace(table, table.rows[1]), "rows.json: row 2");
}

TEST(DataRowsTest, BadJsonIsNamed) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases{
      {R"({"name": "a"})", "rows.json: expected a list of objects, got an object"},
      {R"([{"name": "a"}, 3])", "rows.json: row 2: expected an object, got 3"},
      {R"([{"name": )", "rows.json: invalid JSON"},
      {std::string(40, '[') + std::string(40, ']'), "rows.json: values nest deeper than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseJsonRows(c.text, "rows.json");
      ADD_FAILURE() << "no error";
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

} // namespace
