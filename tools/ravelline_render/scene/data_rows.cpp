/*
 * Turns a batch data file into a DataTable of named columns and rows of optional cells.
 * LoadDataFile checks the extension, rejects directories, UTF-16 and NUL bytes, then hands the
 * text to ParseCsvRows or ParseJsonRows. ParseCsvRows pulls records from CsvReader, takes the
 * first non-blank one as the header and keeps every other field as a typed string. ParseJsonRows
 * parses with insertion order kept and a depth limit, gathers the columns in a first pass and
 * builds the cells in a second. Both parsers check the columns with CheckColumns and enforce the
 * row and cell limits.
 */
#include "tools/ravelline_render/scene/data_rows.h"

#include <cctype>
#include <set>

#include "minihost/shown_text.h"
#include "tools/ravelline_render/base/input_file.h"
#include "tools/ravelline_render/base/shown_values.h"
#include "tools/ravelline_render/base/tool_errors.h"

namespace ravelline_render {
namespace {

// The UTF-8 byte-order mark that some spreadsheets write first.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Enforced in the parse callback, so deeply nested input is rejected during parsing.
constexpr int kMaxJsonDepth = 32;

// One CSV record: its fields and the line it starts on.
struct CsvRecord {
  std::vector<std::string> fields;
  size_t line = 0;
};

// Splits CSV text into records. Throws InputError.
class CsvReader {
 public:
  // `text` and `source` are only referred to, so both must outlive the reader.
  CsvReader(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  // The next record, or false at the end of the text.
  bool Next(CsvRecord& record) {
    if (at_ >= text_.size()) return false;
    // Each record starts with one empty field, so an empty line comes back as a single empty
    // field, which is what IsBlank tests for.
    record.fields.assign(1, std::string());
    record.line = line_;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // A quote opens a quoted field only at the field's start; in the middle of unquoted text it
      // is kept as a plain character, so 5"2 stays 5"2.
      if (c == '"' && record.fields.back().empty() && !quoted_field_done_) {
        ReadQuoted(record.fields.back());
        continue;
      }
      if (c == ',') {
        ++at_;
        record.fields.emplace_back();
        quoted_field_done_ = false;
        continue;
      }
      if (c == '\n' || c == '\r') {
        // CRLF and a lone CR each end one line.
        at_ += (c == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ? 2 : 1;
        ++line_;
        quoted_field_done_ = false;
        return true;
      }
      // After a closing quote, only a comma or a line end may follow, so "ab"c fails here.
      if (quoted_field_done_) Fail(line_, "text after a closing quote; a quote inside a quoted cell is written \"\"");
      record.fields.back().push_back(c);
      ++at_;
      CheckCellSize(record.fields.back());
    }
    // The last record may end without a line break.
    quoted_field_done_ = false;
    return true;
  }

 private:
  // A quoted field from its opening quote to its closing one.
  void ReadQuoted(std::string& field) {
    // The opening line is kept so an unclosed quote is reported where it began, not at the end of
    // the file.
    const size_t opened = line_;
    ++at_;
    while (true) {
      if (at_ >= text_.size()) Fail(opened, "a quoted cell is not closed");
      const char c = text_[at_++];
      if (c == '"') {
        // A doubled quote inside a quoted field stands for one quote character.
        if (at_ < text_.size() && text_[at_] == '"') {
          field.push_back('"');
          ++at_;
          continue;
        }
        quoted_field_done_ = true;
        return;
      }
      // Line breaks inside quotes stay in the cell; only \n advances the line count here.
      if (c == '\n') ++line_;
      field.push_back(c);
      CheckCellSize(field);
    }
  }

  // Checked after each byte, so a cell is refused as soon as it passes kMaxCellBytes.
  void CheckCellSize(const std::string& field) const {
    if (field.size() > kMaxCellBytes) Fail(line_, "a cell is longer than " + std::to_string(kMaxCellBytes) + " bytes");
  }

  [[noreturn]] void Fail(size_t line, const std::string& message) const {
    throw InputError(source_ + ":" + std::to_string(line) + ": " + message);
  }

  std::string_view text_;
  const std::string& source_;
  // Byte offset of the next character to read.
  size_t at_ = 0;
  // The 1-based line of that character.
  size_t line_ = 1;
  // Set when a quoted field has just closed, until the next comma or line end.
  bool quoted_field_done_ = false;
};

// A line of commas alone has several empty fields and is therefore not blank; it becomes a row of
// empty cells.
bool IsBlank(const CsvRecord& record) { return record.fields.size() == 1 && record.fields.front().empty(); }

void CheckColumns(const std::vector<std::string>& columns, const std::string& where) {
  if (columns.empty()) throw InputError(where + ": no columns");
  if (columns.size() > kMaxDataColumns)
    throw InputError(where + ": " + std::to_string(columns.size()) + " columns; at most " +
                     std::to_string(kMaxDataColumns) + " are allowed");
  // The views point into `columns`, which does not change during the loop.
  std::set<std::string_view> seen;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].empty()) throw InputError(where + ": column " + std::to_string(i + 1) + " has no name");
    if (!seen.insert(columns[i]).second)
      throw InputError(where + ": the column " + QuotedText(columns[i]) + " is named twice");
  }
}

void CheckRowCount(size_t rows, const std::string& source) {
  // The check runs after each row is added, so the row after the first kMaxDataRows is the one
  // refused.
  if (rows > kMaxDataRows) throw InputError(source + ": more than " + std::to_string(kMaxDataRows) + " rows");
}

std::string Lowercase(std::string text) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

DataTable ParseCsvRows(std::string_view text, const std::string& source) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  CsvReader reader(text, source);
  DataTable table;
  table.source = source;
  CsvRecord record;
  while (reader.Next(record)) {
    if (IsBlank(record)) continue;
    if (table.columns.empty()) {
      table.columns = record.fields;
      const std::string where = source + ":" + std::to_string(record.line);
      // A spreadsheet saved with another separator: one column whose name holds them all.
      for (const auto& [separator, name] : {std::pair{';', "semicolons"}, std::pair{'\t', "tabs"}}) {
        // A header such as "name;title" parses as one column containing ';', and this is reported
        // as a separator mistake before the generic column checks run.
        if (table.columns.size() == 1 && table.columns.front().find(separator) != std::string::npos)
          throw InputError(where + ": the header is one column, " + ShownText(table.columns.front()) +
                           ", its names separated by " + name + "; a CSV file separates them with commas");
      }
      CheckColumns(table.columns, where);
      continue;
    }
    DataRow row;
    // Numbers count data rows only, so skipped blank lines do not shift them, while `line` keeps
    // the file's own line for messages.
    row.number = table.rows.size() + 1;
    row.line = record.line;
    if (record.fields.size() != table.columns.size())
      throw InputError(RowPlace(table, row) + ": " + std::to_string(record.fields.size()) +
                       " cells; the header names " + std::to_string(table.columns.size()) + " columns");
    for (std::string& field : record.fields) {
      // An empty field, quoted ("") or not, becomes nullopt and leaves the template's value alone.
      if (field.empty()) {
        row.cells.emplace_back();
      } else {
        row.cells.emplace_back(DataCell{Json(std::move(field)), true});
      }
    }
    table.rows.push_back(std::move(row));
    CheckRowCount(table.rows.size(), source);
  }
  // A file of blank lines alone gets here without a header.
  if (table.columns.empty()) throw InputError(source + ": no header row naming the columns");
  return table;
}

// Two passes: the first collects column names in the order objects first give them, the second
// fills each row with one cell per column.
DataTable ParseJsonRows(std::string_view text, const std::string& source) {
  // Columns in the order the file first names them.
  using OrderedJson = nlohmann::ordered_json;
  OrderedJson document;
  try {
    // The callback keeps every value and only throws when nesting passes kMaxJsonDepth.
    document = OrderedJson::parse(text.begin(), text.end(), [](int depth, OrderedJson::parse_event_t, OrderedJson&) {
      if (depth > kMaxJsonDepth)
        throw InputError("values nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
      return true;
    });
  } catch (const InputError& e) {
    throw InputError(source + ": " + e.what());
  } catch (const Json::exception& e) {
    std::string reason = e.what();
    // Strips the library's "[json.exception...] " prefix, keeping the readable reason.
    if (const size_t head = reason.find("] "); head != std::string::npos) reason.erase(0, head + 2);
    throw InputError(source + ": invalid JSON: " + reason);
  }
  if (!document.is_array())
    throw InputError(source + ": expected a list of objects, got " + DescribeValue(Json::parse(document.dump())));
  DataTable table;
  table.source = source;
  // The count is checked before any row is walked.
  CheckRowCount(document.size(), source);
  for (size_t i = 0; i < document.size(); ++i) {
    const OrderedJson& object = document[i];
    if (!object.is_object())
      throw InputError(source + ": row " + std::to_string(i + 1) + ": expected an object, got " +
                       DescribeValue(Json::parse(object.dump())));
    for (const auto& [key, value] : object.items()) {
      if (!ColumnIndex(table, key)) table.columns.push_back(key);
    }
  }
  CheckColumns(table.columns, source);
  for (size_t i = 0; i < document.size(); ++i) {
    DataRow row;
    row.number = i + 1;
    for (const std::string& column : table.columns) {
      const auto it = document[i].find(column);
      // A missing member and a null both leave the cell empty.
      if (it == document[i].end() || it->is_null()) {
        row.cells.emplace_back();
      } else {
        // Only string values are length-checked; other values pass as they are.
        if (it->is_string() && it->get_ref<const std::string&>().size() > kMaxCellBytes)
          throw InputError(source + ": row " + std::to_string(i + 1) + ", column " + ShownText(column) +
                           ": longer than " + std::to_string(kMaxCellBytes) + " bytes");
        row.cells.emplace_back(DataCell{Json::parse(it->dump()), false});
      }
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

DataTable LoadDataFile(const std::filesystem::path& path) {
  const std::string source = minihost::ShownName(path.string());
  // The extension is lowercased, so ROWS.CSV is read as CSV.
  const std::string extension = Lowercase(path.extension().string());
  if (extension != ".csv" && extension != ".json")
    throw InputError("--data " + source + ": name a .csv or a .json file");
  std::error_code ec;
  // An error from is_directory is treated as "not a directory", and the read that follows reports
  // the file.
  if (std::filesystem::is_directory(path, ec)) throw InputError("--data " + source + ": is a directory");
  const std::string text = ReadInputFile(path, kMaxDataBytes, "--data " + source, "data file");
  // UTF-16 byte-order marks, little- and big-endian.
  if (text.starts_with("\xff\xfe") || text.starts_with("\xfe\xff"))
    throw InputError(source + ": the file is UTF-16 text; save it as UTF-8");
  if (text.find('\0') != std::string::npos)
    throw InputError(source + ": the file holds NUL bytes, as UTF-16 text does; save it as UTF-8");
  DataTable table = extension == ".csv" ? ParseCsvRows(text, source) : ParseJsonRows(text, source);
  // A file with only a header, or an empty JSON list, has no rows to render.
  if (table.rows.empty()) throw InputError(source + ": no rows");
  return table;
}

std::string RowPlace(const DataTable& table, const DataRow& row) {
  if (table.columns.empty()) return table.source;
  std::string place = table.source + ": row " + std::to_string(row.number);
  if (row.line != 0) place += " (line " + std::to_string(row.line) + ")";
  return place;
}

std::optional<size_t> ColumnIndex(const DataTable& table, std::string_view name) {
  for (size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i] == name) return i;
  }
  return std::nullopt;
}

// A string comes out without quotes; 3 gives "3" and true gives "true".
std::string CellText(const std::optional<DataCell>& cell) {
  if (!cell) return {};
  if (cell->value.is_string()) return cell->value.get<std::string>();
  return cell->value.dump();
}

} // namespace ravelline_render
