// ravelline-render TEMPLATE --data ROWS: one output per row, each what the
// same template with the row's values as --set writes; every row checked
// before anything is written; names from the rows that stay in their folder
// and never clash; a rerun that renders only what is not complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "batch_fixtures.h"

namespace {

using ravelline_test::ExpectSameFiles;
using ravelline_test::kSpeakerRows;
using ravelline_test::RunTool;
using ravelline_test::ScratchDir;
using ravelline_test::TemplateArgs;
using ravelline_test::ToolRun;
using ravelline_test::TreeFiles;

// Builds the batch command shared by most tests here: the template's arguments, the rows file
// under the scratch folder, `-o` to `out/{name}` so each row's `name` cell picks its own folder,
// then `more` last, run from the scratch folder.
ToolRun RunBatch(const ScratchDir& scratch, const std::string& rows_file, std::vector<std::string> more) {
  std::vector<std::string> args = TemplateArgs();
  args.insert(args.end(), {"--data", (scratch / rows_file).string(), "-o", (scratch / "out/{name}").string()});
  args.insert(args.end(), more.begin(), more.end());
  return RunTool(args, scratch);
}

// Renders the rows as one batch, then each row alone with its values given as `--set`, and
// compares the two folders file for file.
TEST(CliBatchTest, EachRowWritesWhatTheTemplateWithItsValuesWrites) {
  ScratchDir scratch;
  scratch.Write("rows.csv", kSpeakerRows);
  // This value may be "none", and the place of each row's record below depends on it.
  const std::string video = ravelline_test::VideoFormatHere();
  const ToolRun batch = RunBatch(scratch, "rows.csv", {"--video", video});
  ASSERT_EQ(batch.exit_code, 0) << batch.err;
  // The count must be 4, the same as the four rows compared below.
  EXPECT_NE(batch.out.find("rendered 4 rows"), std::string::npos) << batch.out;

  struct Row {
    std::string name, title, subtitle, delay;
  };
  // These names and values include a space, a comma and double quotes, so the single runs must
  // carry them through `--set` unchanged to match the batch.
  const std::vector<Row> rows{{"ada", "Ada Lovelace", "Analyst", "2"},
                              {"grace", "Grace Hopper", "Rear admiral, compilers", "3"},
                              {"katherine j", "Katherine Johnson", "Trajectories", "1"},
                              {"edsger", "Edsger Dijkstra", "Shortest \"paths\"", "4"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = TemplateArgs();
    args.insert(args.end(), {"--set", "title.text=" + row.title, "--set", "subtitle.text=" + row.subtitle, "--set",
                             "title.DELAY_FRAMES=" + row.delay, "-o", (scratch / ("one/" + row.name)).string(),
                             "--video", video, "-q"});
    const ToolRun one = RunTool(args, scratch);
    ASSERT_EQ(one.exit_code, 0) << one.err;
    // Beside its outputs, the batch keeps the record of what made them.
    const std::filesystem::path output = scratch / ("out/" + row.name);
    // With no video the record sits beside the output folder as `<output>.ravelline.json`;
    // otherwise it is inside the folder, named after the video file: for "mp4",
    // `out/ada/lower_third.mp4.ravelline.json`.
    const std::filesystem::path record = video == "none" ? std::filesystem::path(output.string() + ".ravelline.json")
                                                         : output / ("lower_third." + video + ".ravelline.json");
    // The record must hold the row's name as a JSON field, for example `"name": "ada"`.
    EXPECT_NE(ravelline_test::ReadWholeFile(record).find("\"name\": \"" + row.name + "\""), std::string::npos)
        << record;
    // A record inside the folder is removed so the folder comparison sees only the rendered files;
    // with "none" the record lies outside the folder and nothing needs removing.
    if (video != "none") std::filesystem::remove(record);
    ExpectSameFiles(output, scratch / ("one/" + row.name));
  }
}

// JSON rows name their video files through the `{id}` placeholder, and `--frames-out none` leaves
// only videos and their records.
TEST(CliBatchTest, JsonRowsAndVideoNamesFromTheRow) {
  ScratchDir scratch;
  // The year is a JSON string, so it stays text; the number is given to a numeric key, where a
  // number is accepted.
  scratch.Write("rows.json", R"([{"id": "a", "title.text": "2025", "title.DELAY_FRAMES": 2},
                                  {"id": "b", "title.text": "Zed", "subtitle.fill_color": "#ff0000"}])");
  // The argument is the frame range, here frames 1 to 2.
  std::vector<std::string> args = TemplateArgs("1-2");
  args.insert(args.end(), {"--data", (scratch / "rows.json").string(), "--video", "gif", "--video-file",
                           (scratch / "videos/{id}.gif").string(), "--frames-out", "none", "-q"});
  const ToolRun run = RunTool(args, scratch);
  // The skip comes after the run, so without ffmpeg the run's result is never checked.
  if (ravelline_test::FfmpegOnPath().empty()) GTEST_SKIP() << "ffmpeg is not on PATH";
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto files = TreeFiles(scratch / "videos");
  // Four files: the two GIFs and one record for each.
  ASSERT_EQ(files.size(), 4u);
  EXPECT_TRUE(files.count("a.gif") && files.count("b.gif"));
  EXPECT_TRUE(files.count("a.gif.ravelline.json") && files.count("b.gif.ravelline.json"));
  // The two GIFs' contents differ, because the rows set different values.
  EXPECT_NE(files.at("a.gif"), files.at("b.gif"));
}

// A JSON number or switch for a text key is refused, naming the row and the
// key: the file's own text of it is gone once read.
TEST(CliBatchTest, JsonNumbersAndSwitchesForTextAreRefused) {
  // Row 1 gives a JSON number to a text key and row 3 a boolean, while row 2 quotes the same "1e3"
  // and is accepted. That leaves 2 of 3 rows bad.
  ScratchDir scratch;
  scratch.Write("rows.json", R"([{"id": 1, "title.text": 1e3}, {"id": 2, "title.text": "1e3"},
                                  {"id": 3, "subtitle.text": true, "title.DELAY_FRAMES": 2}])");
  std::vector<std::string> args = TemplateArgs("1-2");
  args.insert(args.end(), {"--data", (scratch / "rows.json").string(), "-o", (scratch / "out/{id}").string()});
  const ToolRun run = RunTool(args, scratch);
  EXPECT_EQ(run.exit_code, 2) << run.err;
  // Row 1's message shows the parsed value 1000.0, not the file's "1e3".
  for (const std::string line :
       {"rows.json: row 1, column title.text: text takes text, and this is the number 1000.0; write it as a JSON "
        "string (in quotes) to show it as it is written\n",
        "rows.json: row 3, column subtitle.text: text takes text, and this is the switch true; write it as a JSON "
        "string",
        "2 of 3 rows are bad; nothing was rendered"})
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\nin:\n" << run.err;
  // The rows are checked before anything is written, so the output folder never appears.
  EXPECT_FALSE(std::filesystem::exists(scratch / "out"));
}

TEST(CliBatchTest, EveryBadRowIsNamedAndNothingIsWritten) {
  struct Case {
    std::string rows;
    std::vector<std::string> lines; // in the error output, in order
  };
  const std::vector<Case> cases{
      {"name,title.DELAY_FRAMES\nada,2\ngrace,many\nedsger,1e9\n",
       {"rows.csv: row 2 (line 3), column title.DELAY_FRAMES: layers[0].effects[0].DELAY_FRAMES:",
        "rows.csv: row 3 (line 4), column title.DELAY_FRAMES:", "2 of 3 rows are bad; nothing was rendered"}},
      {"name,title.text\n..,x\nok,y\n", {"rows.csv: row 1 (line 2), column name: .. cannot name a file"}},
      {"name,title.text\n../../etc,x\n", {"column name: ../../etc: a name may not hold a path separator"}},
      {"name,title.text\n,x\n", {"column name: an empty cell cannot name a file"}},
      {"name,title.font\nada,No Such Font Family\n", {"rows.csv: row 1 (line 2), column title.font:"}},
      {"name,title.OPACTIY\nada,5\n", {"rows.csv: row 1 (line 2), column title.OPACTIY:"}},
      {"name,titel\nada,x\n", {"the column titel names no scene value"}},
      {"name,title.text\nada,x\nada,y\n", {"rows.csv: rows 1 and 2 both write"}},
      // A misspelt header is one line, however many rows have a cell in it.
      {"name,title.DELAY_FRAME\nada,2\ngrace,3\nedsger,\nkatherine,1\n",
       {"rows.csv: column title.DELAY_FRAME (rows 1-2, 4): layers[0].DELAY_FRAME: unknown key for a layer of type "
        "\"text\"; did you mean DELAY_FRAMES?\nravelline-render: 3 of 4 rows are bad; nothing was rendered\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    ScratchDir scratch;
    scratch.Write("rows.csv", c.rows);
    const ToolRun run = RunBatch(scratch, "rows.csv", {});
    EXPECT_EQ(run.exit_code, 2) << run.err;
    // Each expected line is searched from where the previous one was found, so the lines must
    // appear in order. After a miss the position stays put, so the later lines are still checked.
    size_t at = 0;
    for (const std::string& line : c.lines) {
      const size_t found = run.err.find(line, at);
      EXPECT_NE(found, std::string::npos) << line << "\nin:\n" << run.err;
      if (found != std::string::npos) at = found;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "out")) << "an output was written";
  }
}

// Renders the speaker rows, damages one row's frames, and checks that a rerun renders only that
// row while `--force` renders every row.
TEST(CliBatchTest, ARerunRendersOnlyWhatIsNotCompleteAndForceRendersAll) {
  ScratchDir scratch;
  scratch.Write("rows.csv", kSpeakerRows);
  // The first run writes frames only, and the tree it leaves is the reference for both later runs.
  ASSERT_EQ(RunBatch(scratch, "rows.csv", {"--video", "none", "-q"}).exit_code, 0);
  const auto first = TreeFiles(scratch / "out");
  // A batch stopped in the middle of a row: one frame missing, one half written.
  std::filesystem::remove(scratch / "out/grace" / ravelline_test::FrameName(3));
  scratch.Write("out/grace/" + ravelline_test::FrameName(3) + ".partial", "half a frame");
  // Ada's frame 1 timestamp shows later whether her row was left untouched.
  const auto stamp = std::filesystem::last_write_time(scratch / "out/ada" / ravelline_test::FrameName(1));

  const ToolRun rerun = RunBatch(scratch, "rows.csv", {"--video", "none"});
  ASSERT_EQ(rerun.exit_code, 0) << rerun.err;
  // Three rows are skipped and one is rendered: grace's.
  EXPECT_NE(rerun.out.find("skipped 3 rows whose outputs are complete"), std::string::npos) << rerun.out;
  EXPECT_NE(rerun.out.find("rendered 1 row"), std::string::npos) << rerun.out;
  // The tree matches the first run again, so frame 3 is back and the `.partial` file is gone.
  EXPECT_TRUE(TreeFiles(scratch / "out") == first);
  EXPECT_EQ(std::filesystem::last_write_time(scratch / "out/ada" / ravelline_test::FrameName(1)), stamp);

  // `--force` renders all four rows even though all are complete, and the files come out the same.
  const ToolRun forced = RunBatch(scratch, "rows.csv", {"--video", "none", "--force"});
  ASSERT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_NE(forced.out.find("rendered 4 rows"), std::string::npos) << forced.out;
  EXPECT_TRUE(TreeFiles(scratch / "out") == first);
}

// A rerun renders again exactly the rows whose record of what made their
// outputs differs, and says why; the others stay as they are.
TEST(CliBatchTest, ARerunRendersTheRowsThatChangedSinceTheirOutputsWereMade) {
  // Three rows, so row 1 is ada, row 2 grace and row 3 edsger in the expected lines.
  const std::string rows = "name,title.text\nada,Ada\ngrace,Grace\nedsger,Edsger\n";
  struct Case {
    std::string what;
    std::function<void(const ScratchDir&)> change;
    std::vector<std::string> more; // the rerun's further arguments
    std::string line;              // on its output; empty: none changed
    // The rows whose frame 1 timestamp must change on the rerun.
    std::vector<std::string> rendered;
  };
  // Each case changes one input between two runs and names the rows whose record no longer
  // matches. A `--set` passed to the rerun changes every row's options. Appended bytes after the
  // end of the JPEG leave its pixels the same, yet every row is still rendered again.
  const std::vector<Case> cases{
      {"nothing", [](const ScratchDir&) {}, {}, "", {}},
      {"a cell",
       [&](const ScratchDir& s) { s.Write("rows.csv", "name,title.text\nada,Ada\ngrace,Grace H\nedsger,Edsger\n"); },
       {},
       "1 row changed since its outputs were made (row 2: its cells)",
       {"grace"}},
      {"the options",
       [](const ScratchDir&) {},
       {"--set", "title.DELAY_FRAMES=3"},
       "3 rows changed since their outputs were made (row 1: the options; row 2: the options; row 3: the options)",
       {"ada", "grace", "edsger"}},
      {"the template",
       [](const ScratchDir& s) { s.Write("template.json", ravelline_test::ReadWholeFile(s / "template.json") + " "); },
       {},
       "3 rows changed since their outputs were made (row 1: the template, the module or the footage;",
       {"ada", "grace", "edsger"}},
      {"the footage",
       [](const ScratchDir& s) { // bytes after the image's end: other bytes, the same pixels
         s.Write("lower_third_plate.jpg", ravelline_test::ReadWholeFile(s / "lower_third_plate.jpg") + "trailer");
       },
       {},
       "rows changed since their outputs were made (row 1: the template, the module or the footage;",
       {"ada", "grace", "edsger"}},
      {"outputs made before records were kept",
       [](const ScratchDir& s) { std::filesystem::remove(s / "out/edsger.ravelline.json"); },
       {},
       "1 row changed since its outputs were made (row 3: no record of what made them)",
       {"edsger"}},
      {"a render of its own into a row's outputs",
       [](const ScratchDir& s) {
         // A plain single render over grace's folder with other text leaves row 2 reported as
         // having no record, so it is rendered again.
         RunTool({(s / "template.json").string(), "--downsample", "8", "--frames", "1-3", "--video", "none", "-o",
                  (s / "out/grace").string(), "--set", "title.text=Someone else", "-q"},
                 s);
       },
       {},
       "1 row changed since its outputs were made (row 2: no record of what made them)",
       {"grace"}},
      {"forced", [](const ScratchDir&) {}, {"--force"}, "", {"ada", "grace", "edsger"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    // The template and the plate image it renders with are copied in, so the cases can rewrite
    // either one.
    std::filesystem::copy_file(ravelline_test::Example("lower_third.json"), scratch / "template.json");
    std::filesystem::copy_file(ravelline_test::Example("lower_third_plate.jpg"), scratch / "lower_third_plate.jpg");
    scratch.Write("rows.csv", rows);
    // Every run in a case uses the same small render (downsampled, frames 1–3, no video) plus the
    // case's own extra arguments.
    const auto run = [&](const std::vector<std::string>& more) {
      std::vector<std::string> args{(scratch / "template.json").string(),
                                    "--downsample",
                                    "8",
                                    "--frames",
                                    "1-3",
                                    "--video",
                                    "none",
                                    "--data",
                                    (scratch / "rows.csv").string(),
                                    "-o",
                                    (scratch / "out/{name}").string()};
      args.insert(args.end(), more.begin(), more.end());
      return RunTool(args, scratch);
    };
    ASSERT_EQ(run({}).exit_code, 0);
    std::map<std::string, std::filesystem::file_time_type> stamps;
    for (const std::string name : {"ada", "grace", "edsger"})
      stamps[name] = std::filesystem::last_write_time(scratch / ("out/" + name) / ravelline_test::FrameName(1));
    // The change is made after the first run and before the rerun, so it is what the records must
    // detect.
    c.change(scratch);
    const ToolRun rerun = run(c.more);
    ASSERT_EQ(rerun.exit_code, 0) << rerun.err;
    // When a case has no expected line, no "changed since" text may appear anywhere in the output.
    if (c.line.empty()) {
      EXPECT_EQ(rerun.out.find("changed since"), std::string::npos) << rerun.out;
    } else {
      EXPECT_NE(rerun.out.find(c.line), std::string::npos) << rerun.out;
    }
    // The count line's wording changes with the count: "rendered 1 row", "rendered 0 rows",
    // "rendered 3 rows".
    EXPECT_NE(
        rerun.out.find("rendered " + std::to_string(c.rendered.size()) + (c.rendered.size() == 1 ? " row" : " rows")),
        std::string::npos)
        << rerun.out;
    for (const std::string name : {"ada", "grace", "edsger"}) {
      // A row's frame 1 timestamp must change exactly when the case lists that row as rendered
      // again.
      const bool again = std::find(c.rendered.begin(), c.rendered.end(), name) != c.rendered.end();
      EXPECT_EQ(
          std::filesystem::last_write_time(scratch / ("out/" + name) / ravelline_test::FrameName(1)) != stamps[name],
          again)
          << name;
      // Every row has a record after the rerun, including grace after the single render.
      EXPECT_TRUE(std::filesystem::exists(scratch / ("out/" + name + ".ravelline.json"))) << name;
    }
    // A third run (not forced) finds every row as its record says.
    std::vector<std::string> same = c.more;
    // `--force` is dropped but the other extra arguments are kept, so the third run gives the same
    // options as the rerun and should skip all three rows.
    same.erase(std::remove(same.begin(), same.end(), "--force"), same.end());
    const ToolRun third = run(same);
    EXPECT_NE(third.out.find("skipped 3 rows whose outputs are complete"), std::string::npos) << third.out;
  }
}

// A data file of the wrong kind, and outputs that cannot tell the rows
// apart, are named for what they are.
TEST(CliBatchTest, TheWrongKindOfDataFileSaysWhatItIs) {
  struct Case {
    std::string what, file, text;
    // `@` in the arguments, and the first `@` in the message, are replaced by the scratch folder's
    // path.
    std::vector<std::string> args; // after the data file; @ is the scratch folder
    std::string message;
  };
  // The bytes FF FE mark UTF-16 little-endian text, and each ASCII character that follows is
  // paired with a NUL byte.
  const std::string utf16_le = std::string("\xff\xfe", 2) + std::string("n\0a\0,\0x\0\n\0", 10);
  // The first four cases are files of the wrong kind. In the last three, a `-o` or `--video-file`
  // without a placeholder would give both rows one output.
  const std::vector<Case> cases{
      {"semicolons",
       "rows.csv",
       "name;title.text\nada;Ada\n",
       {"-o", "@/out/{name}"},
       "rows.csv:1: the header is one column, name;title.text, its names separated by semicolons; a CSV file "
       "separates them with commas"},
      {"tabs",
       "rows.csv",
       "name\ttitle.text\nada\tAda\n",
       {"-o", "@/out/{name}"},
       "its names separated by tabs; a CSV file separates them with commas"},
      {"UTF-16 with its mark",
       "rows.csv",
       utf16_le,
       {"-o", "@/out/{name}"},
       "rows.csv: the file is UTF-16 text; save it as UTF-8"},
      {"UTF-16 without it",
       "rows.json",
       std::string("[\0{\0}\0]\0", 8),
       {"-o", "@/out/{name}"},
       "rows.json: the file holds NUL bytes, as UTF-16 text does; save it as UTF-8"},
      {"a fixed -o",
       "rows.csv",
       "name,title.text\nada,Ada\ngrace,Grace\n",
       {"-o", "@/out/static"},
       "/out/static names one output for the 2 rows of "},
      {"no -o",
       "rows.csv",
       "name,title.text\nada,Ada\ngrace,Grace\n",
       {},
       "-o (out/<scene name> by default) names one output for the 2 rows of "},
      {"a fixed video",
       "rows.csv",
       "name,title.text\nada,Ada\ngrace,Grace\n",
       {"--video-file", "@/v.mp4", "--frames-out", "none"},
       "--video-file @/v.mp4 names one output for the 2 rows of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch;
    scratch.Write(c.file, c.text);
    std::vector<std::string> args = TemplateArgs();
    args.insert(args.end(), {"--data", (scratch / c.file).string()});
    for (std::string word : c.args) {
      if (word.starts_with("@")) word = scratch.path().string() + word.substr(1);
      args.push_back(word);
    }
    std::string message = c.message;
    if (const size_t at = message.find('@'); at != std::string::npos) message.replace(at, 1, scratch.path().string());
    const ToolRun run = RunTool(args, scratch);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // Each of these is refused before anything is written.
    EXPECT_FALSE(std::filesystem::exists(scratch / "out"));
  }
}

// Characters no installed font has are said once a script for all rows,
// with the rows, the count and the package that covers the script.
TEST(CliBatchTest, MissingCharactersAreSaidOnceAScript) {
  // The test is skipped if any installed font covers U+1200 or U+13A0, as fc-list then prints a
  // font. Otherwise those characters must be reported as missing.
  for (const std::string charset : {"1200", "13a0"}) {
    const auto fonts = ravelline_render::RunForOutput({"/usr/bin/fc-list", ":charset=" + charset});
    if (!fonts.out.empty()) GTEST_SKIP() << "a font here has U+" << charset << ": " << fonts.out;
  }
  ScratchDir scratch;
  // Rows 1 and 4 hold Ethiopic text (3 + 5 = 8 characters) and row 3 Cherokee (3), while row 2 is
  // Latin and not named.
  scratch.Write("rows.csv", "name,title.text\na,ሰላም\nb,Ada\nc,ᏣᎳᎩ\nd,ኢትዮጵያ\n");
  const ToolRun run = RunBatch(scratch, "rows.csv", {"--video", "none"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string source = (scratch / "rows.csv").string();
  // The character named as the first, ላ, is the second character of row 1, so "first" does not
  // mean reading order.
  for (const std::string& line :
       {"ravelline-render: warning: " + source +
            ": 8 characters of the Ethiopic script in 2 rows (1, 4) have no installed font and show as missing-glyph "
            "boxes (the first: U+120B (ላ)); Debian's fonts-noto-core covers the script\n",
        "ravelline-render: warning: " + source + ": 3 characters of the Cherokee script in 1 row (3) have"})
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\nin:\n" << run.err;
  // The said-once lines are the only report of missing characters; no line with this other wording
  // may appear.
  EXPECT_EQ(run.err.find("no installed font has"), std::string::npos) << run.err;
}

// A column with no value in any row is a warning and the run still succeeds, whereas a misspelt
// header with cells filled is refused.
TEST(CliBatchTest, AColumnEmptyInEveryRowIsNamed) {
  ScratchDir scratch;
  scratch.Write("rows.csv", "name,title.DELAY_FRAME,subtitle.text\nada,,Analyst\ngrace,,\n");
  const ToolRun run = RunBatch(scratch, "rows.csv", {"--video", "none"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("ravelline-render: warning: " + (scratch / "rows.csv").string() +
                         ": the column title.DELAY_FRAME is empty in every row, so it changes nothing\n"),
            std::string::npos)
      << run.err;
  // subtitle.text is filled in ada's row, so it is not named.
  EXPECT_EQ(run.err.find("column subtitle.text"), std::string::npos) << run.err;
}

// Options refused together with `--data`, and a `--video-file` placeholder that names no column,
// each exit with code 2.
TEST(CliBatchTest, OptionsThatDoNotFitABatch) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"--jobs", "2"}, "--jobs with --data"},
      {{"--save-project", "x.json"}, "--save-project with --data or --farm"},
      {{"--retries", "3"}, "--retries is for --farm slurm"},
      {{"--video-file", "out/{nam}.mp4"}, "{nam} names no column of"},
  };
  for (const auto& [more, message] : cases) {
    ScratchDir scratch;
    scratch.Write("rows.csv", kSpeakerRows);
    const ToolRun run = RunBatch(scratch, "rows.csv", more);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
}

} // namespace

namespace {

// --farm slurm --dry-run needs no cluster: it prints the script and the
// sbatch calls, and writes nothing.
TEST(CliBatchTest, AFarmDryRunPrintsWhatItWouldSubmitAndWritesNothing) {
  // Two rows whose cells are shell syntax; no cell text may reach the printed script or calls.
  ScratchDir scratch;
  scratch.Write("rows.csv", "name,title.text\nada,$(touch pwned)\ngrace,'; rm -rf ~ #\n");
  // Sixty frames in chunks of 20 give three ranges per row; with two rows that is six render
  // tasks, numbered 0–5.
  std::vector<std::string> args = TemplateArgs("1-60");
  args.insert(args.end(), {"--data", (scratch / "rows.csv").string(), "-o", (scratch / "out/{name}").string(), "--farm",
                           "slurm", "--dry-run", "--chunk-frames", "20", "--farm-args", "--partition=render  --time=30",
                           "--video", ravelline_test::VideoFormatHere()});
  const ToolRun run = RunTool(args, scratch);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The script as the lines it holds.
  EXPECT_NE(run.out.find("/task.sh\n#!/bin/sh\n# One task of a ravelline-render farm: "), std::string::npos) << run.out;
  // The task script receives its program and plan as arguments, and takes its task from the array
  // index Slurm sets.
  EXPECT_NE(run.out.find("\nexec \"$1\" --farm-task \"$2\" --task \"$SLURM_ARRAY_TASK_ID\"\n# submitted as\n"),
            std::string::npos)
      << run.out;
  // The script is printed as real lines, with no escaped newlines.
  EXPECT_EQ(run.out.find("\\n"), std::string::npos) << run.out;
  // Two rows in three ranges each: six renders, then their joins when there is a video.
  EXPECT_NE(run.out.find("--array=0-5 --partition=render --time=30 "), std::string::npos) << run.out;
  if (ravelline_test::VideoFormatHere() != "none") {
    // With a video, one join per row (tasks 6–7) waits for the render job to succeed.
    EXPECT_NE(run.out.find("--array=6-7 '--dependency=afterok:<the job above>'"), std::string::npos) << run.out;
  }
  // No cell reaches the script or the calls: the tasks read them from the plan.
  EXPECT_EQ(run.out.find("pwned"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("rm -rf"), std::string::npos) << run.out;
  // A dry run writes nothing: no output folder and no file made from a cell.
  EXPECT_FALSE(std::filesystem::exists(scratch / "out"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "pwned"));
}

} // namespace
