// The one way out of the tool for the lines a person reads: errors,
// warnings, notes, the hang report and the "wrote" lines. Each message
// quotes what it repeats from outside as it builds its text; the writer is
// the last guard behind them: it escapes any control character still left in
// a finished line (minihost::EscapedControls), so a message that forgot to
// quote a key or a path still reaches the terminal as one harmless line.
//
// A line ends with the line break that ends one piece handed to the stream
// (a "\n" of its own, std::endl, or the end of a literal such as "done\n").
// A line break inside a piece, such as a path or a key written as one
// string, belongs to the text and is escaped like every other control
// character. A message is therefore written in pieces, never assembled with
// several lines in one string.
//
// The progress bar, which moves the cursor on purpose, writes to the stream
// itself.
#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace ravelline_render {

class MessageWriter : public std::ostream {
 public:
  // Writes each finished line to `target` and flushes it.
  explicit MessageWriter(std::ostream& target);
  // A last line without its line break is written as it stands.
  ~MessageWriter() override;

  MessageWriter(const MessageWriter&) = delete;
  MessageWriter& operator=(const MessageWriter&) = delete;

 private:
  // Unbuffered: every piece written arrives here, under the lock, so render
  // threads may write messages at once.
  class Lines : public std::streambuf {
   public:
    explicit Lines(std::ostream& target) : target_(target) {}
    void WriteRest();

   protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

   private:
    void Take(const char* text, size_t size);

    std::ostream& target_;
    std::mutex mutex_;
    std::string line_; // the line so far, not yet written
  };

  Lines lines_;
};

} // namespace ravelline_render
