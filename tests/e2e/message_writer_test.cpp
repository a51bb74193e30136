// The writer every line for a person goes through: what a message hands it
// in pieces reaches the terminal as whole lines, with every control
// character but the line's own end escaped.
#include "tools/ravelline_render/output/message_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ravelline_render::MessageWriter;

struct PiecesCase {
  const char* what;
  std::vector<std::string> pieces;
  std::string written;
};

const PiecesCase kPiecesCases[] = {
    {"a plain line", {"ravelline-render: ", "done", "\n"}, "ravelline-render: done\n"},
    {"a literal that ends the line", {"wrote ", "out.mp4\n"}, "wrote out.mp4\n"},
    {"an escape a message forgot to quote",
     {"layer: NAME.OPA\x1b\x1b"
      "CITY",
      "\n"},
     "layer: NAME.OPA\\u001b\\u001bCITY\n"},
    {"a line break inside a name", {"wrote ", "out/a\nb/frame.png", "\n"}, "wrote out/a\\nb/frame.png\n"},
    {"a carriage return and a tab", {"a\rb\tc", "\n"}, "a\\rb\\tc\n"},
    {"quotes and backslashes the message wrote", {"--set \"a\\\"b\": no", "\n"}, "--set \"a\\\"b\": no\n"},
    {"bytes that are not UTF-8", {"caf\xe9", "\n"}, "caf\xef\xbf\xbd\n"},
    {"two lines", {"one\n", "two\n"}, "one\ntwo\n"},
    {"an empty line", {"\n"}, "\n"},
    {"a last line without its break", {"one\n", "two\x07"}, "one\ntwo\\u0007"},
};

// Each case gets a fresh target and writer; the inner scope destroys the writer before the check,
// so a last line without its break (the final case) must come out on destruction, escaped like any
// other.
TEST(MessageWriterTest, WritesWholeLinesWithTheirControlCharactersEscaped) {
  for (const PiecesCase& c : kPiecesCases) {
    // A new stream per case keeps one case's text out of the next case's comparison.
    std::ostringstream target;
    {
      MessageWriter writer(target);
      for (const std::string& piece : c.pieces) writer << piece;
    }
    EXPECT_EQ(target.str(), c.written) << c.what;
  }
}

// Pieces are held back until a line end arrives.
TEST(MessageWriterTest, NothingReachesTheTargetBeforeTheLineEnds) {
  std::ostringstream target;
  MessageWriter writer(target);
  writer << "frame " << 3 << " of " << 10;
  // An explicit flush does not push a partial line out.
  writer.flush();
  EXPECT_EQ(target.str(), "");
  // std::endl ends the line as '\n' does, and the numbers streamed above appear formatted as an
  // ordinary stream would format them.
  writer << std::endl;
  EXPECT_EQ(target.str(), "frame 3 of 10\n");
  // Single characters count too: the '\n' character alone completes the line "x".
  writer << 'x' << '\n';
  EXPECT_EQ(target.str(), "frame 3 of 10\nx\n");
}

// Render threads may warn at once; each line arrives whole.
TEST(MessageWriterTest, LinesFromSeveralThreadsArriveWhole) {
  std::ostringstream target;
  constexpr int kThreads = 4, kLines = 200;
  {
    // One writer is shared by reference across all threads and destroyed only after every join, so
    // every line is written before the target is read.
    MessageWriter writer(target);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&writer, t] {
        // Every line escapes to the same length, so a line torn or merged by another thread's
        // output shows up below as a wrong size.
        const std::string line = "thread " + std::to_string(t) + " says \x1b\n";
        for (int i = 0; i < kLines; ++i) writer << line;
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  std::istringstream lines(target.str());
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // Thread numbers 0 to 3 are all one digit, so every whole line has the size of thread 0's.
    ASSERT_EQ(line.size(), std::string("thread 0 says \\u001b").size()) << line;
    EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;
  }
  // 4 threads times 200 lines: 800 lines, none lost or split.
  EXPECT_EQ(count, kThreads * kLines);
}

} // namespace
