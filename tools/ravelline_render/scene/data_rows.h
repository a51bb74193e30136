// The data file of a batch: one title per row, one scene value per column.
//
//   CSV   the first row names the columns; fields may be quoted ("a, b"),
//         with "" for a quote inside and line breaks kept; a cell is text as
//         typed after --set's "=" (a number, a colour, JSON, or text);
//   JSON  a list of objects; a member is a column and its value is taken as
//         it stands (the text "3" stays text).
//
// An empty cell, a JSON null or a missing member leaves the template's value
// as it is. A byte-order mark before the first column is dropped; blank lines
// are skipped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/ravelline_render/scene/scene_json.h"

namespace ravelline_render {

// Bounds on a data file.
constexpr size_t kMaxDataBytes = 64 * 1024 * 1024;
constexpr size_t kMaxDataRows = 100000;
constexpr size_t kMaxDataColumns = 256;
constexpr size_t kMaxCellBytes = 64 * 1024;

struct DataCell {
  Json value;         // a string when `typed`
  bool typed = false; // text as typed after --set's "=" (CSV)
};

struct DataRow {
  size_t number = 0;                          // from 1, the header not counted
  size_t line = 0;                            // a CSV row's first line; 0 in JSON
  std::vector<std::optional<DataCell>> cells; // one per column; nullopt: empty
};

struct DataTable {
  std::string source; // the file as messages name it
  std::vector<std::string> columns;
  std::vector<DataRow> rows;
};

// Parses CSV text. Throws InputError naming `source` and the line.
DataTable ParseCsvRows(std::string_view text, const std::string& source);
// Parses a JSON list of objects. Throws InputError naming `source`.
DataTable ParseJsonRows(std::string_view text, const std::string& source);
// Reads a .csv or .json data file (the extension decides, in any case).
// Throws InputError.
DataTable LoadDataFile(const std::filesystem::path& path);

// "rows.csv: row 3 (line 4)" or "rows.json: row 3": where a row is, for
// messages; a table without columns (one scene) is its source alone.
std::string RowPlace(const DataTable& table, const DataRow& row);
// The index of the column named `name`, or nullopt.
std::optional<size_t> ColumnIndex(const DataTable& table, std::string_view name);
// A cell as text for an output name: a string as it is, another JSON value as
// JSON; empty for an empty cell.
std::string CellText(const std::optional<DataCell>& cell);

} // namespace ravelline_render
