// Line breaking and the bidirectional algorithm measured against Unicode's
// own conformance files, as Debian's unicode-data package installs them. Each
// test prints how many lines of its file pass and names the lines that fail.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "minihost/text/bidi_paragraph.h"
#include "minihost/text/line_breaks.h"
#include "minihost/text/utf8_chars.h"

namespace minihost {
namespace {

const std::string kUnicodeData = RAVELLINE_UNICODE_DATA_DIR;
constexpr double kLeastShare = 0.995; // of a file's lines that must pass

// The test lines of a conformance file: its lines without comments, blank
// ones left out, each with its line number and its comment.
struct TestLine {
  size_t number = 0;
  std::string data, comment;
};

std::vector<TestLine> ReadTestLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<TestLine> lines;
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    const size_t hash = line.find('#');
    TestLine test{number, line.substr(0, hash), hash == std::string::npos ? "" : line.substr(hash + 1)};
    if (test.data.find_first_not_of(" \t") != std::string::npos) lines.push_back(std::move(test));
  }
  return lines;
}

// The text that hexadecimal code points separated by spaces spell.
std::string TextOf(const std::string& code_points) {
  std::istringstream in(code_points);
  std::string text, hex;
  while (in >> hex) text += EncodeUtf8(char32_t(std::stoul(hex, nullptr, 16)));
  return text;
}

// Counts and names the lines of a file that pass and fail.
struct Tally {
  size_t passed = 0, total = 0;
  std::vector<std::string> failures;

  void Add(bool passed_line, const TestLine& line) {
    ++total;
    if (passed_line) {
      ++passed;
    } else {
      failures.push_back("line " + std::to_string(line.number) + ":" + line.data + "#" + line.comment);
    }
  }
  void Report(const std::string& file, size_t failures_shown) const {
    std::cout << file << ": " << passed << " of " << total << " lines pass (" << 100.0 * double(passed) / double(total)
              << " %)\n";
    for (size_t i = 0; i < failures.size() && i < failures_shown; ++i) std::cout << "  fails " << failures[i] << "\n";
    if (failures.size() > failures_shown) std::cout << "  and " << failures.size() - failures_shown << " more\n";
  }
};

// A line of LineBreakTest.txt: "× 0023 × 0308 ÷ 0020 ÷", where "÷" marks a
// place a line may start and "×" one where it may not.
bool LineBreaksMatch(const std::string& data) {
  static const std::string kBreak = "\u00f7", kNoBreak = "\u00d7";
  std::istringstream in(data);
  std::string token, code_points;
  std::vector<bool> expected; // before each character after the first
  size_t chars = 0;
  while (in >> token) {
    if (token == kBreak || token == kNoBreak) {
      if (chars > 0) expected.push_back(token == kBreak);
      continue;
    }
    code_points += token + " ";
    ++chars;
  }
  expected.pop_back(); // the end of the text, where a line always may end
  const std::vector<LineBreak> breaks = FindLineBreaks(DecodeUtf8(TextOf(code_points)));
  if (breaks.size() != chars) return false;
  for (size_t i = 1; i < chars; ++i) {
    if ((breaks[i] != LineBreak::kNone) != expected[i - 1]) return false;
  }
  return true;
}

// A line of BidiCharacterTest.txt: code points; paragraph direction (0 left
// to right, 1 right to left, 2 from the text); the resolved paragraph level;
// the resolved levels ("x" for a character the algorithm removes); the
// visual order of the characters that stay, left to right.
bool VisualOrderMatches(const std::string& data) {
  std::vector<std::string> fields;
  std::istringstream in(data);
  for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
  if (fields.size() != 5) return false;
  const TextDirection direction = fields[1] == "0"   ? TextDirection::kLeftToRight
                                  : fields[1] == "1" ? TextDirection::kRightToLeft
                                                     : TextDirection::kAuto;
  std::vector<bool> removed;
  std::istringstream levels(fields[3]);
  for (std::string level; levels >> level;) removed.push_back(level == "x");
  std::vector<size_t> expected;
  std::istringstream order(fields[4]);
  for (size_t index; order >> index;) expected.push_back(index);

  const std::vector<Utf8Char> chars = DecodeUtf8(TextOf(fields[0]));
  if (chars.size() != removed.size()) return false;
  const BidiParagraph paragraph(chars, direction);
  if (paragraph.right_to_left() != (fields[2] == "1")) return false;
  std::vector<size_t> visual;
  for (const LevelRun& run : paragraph.VisualRuns(0, chars.size())) {
    for (size_t k = 0; k < run.end - run.begin; ++k) {
      const size_t i = run.right_to_left ? run.end - 1 - k : run.begin + k;
      if (!removed[i]) visual.push_back(i);
    }
  }
  return visual == expected;
}

// Runs `passes` on every test line of the file at `path` (below Debian's
// Unicode data), prints the tally and checks the share that passes.
template <typename Passes>
void CheckConformance(const std::string& path, size_t least_lines, size_t failures_shown, Passes passes) {
  const std::vector<TestLine> lines = ReadTestLines(kUnicodeData + "/" + path);
  ASSERT_GT(lines.size(), least_lines) << path << " missing or short: scripts/build-deps installs unicode-data";
  Tally tally;
  for (const TestLine& line : lines) tally.Add(passes(line.data), line);
  tally.Report(path, failures_shown);
  EXPECT_GE(double(tally.passed), kLeastShare * double(tally.total));
}

TEST(UnicodeConformanceTest, LineBreaksMatchLineBreakTest) {
  CheckConformance("auxiliary/LineBreakTest.txt", 7000, 40, LineBreaksMatch);
}

TEST(UnicodeConformanceTest, VisualOrderMatchesBidiCharacterTest) {
  CheckConformance("BidiCharacterTest.txt", 90000, 40, VisualOrderMatches);
}

} // namespace
} // namespace minihost
