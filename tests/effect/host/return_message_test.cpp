/*
 * Checks that SetReturnMessage copies a text into the output record's message field, keeping at
 * most 255 bytes and always ending with a terminator, and that it leaves out_flags alone. The
 * parameterised cases walk lengths across that bound, and a second test shows that a later call
 * replaces, rather than appends to, an earlier message.
 */
#include "host/return_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A text whose every byte says where it stands, so a cut shows where it was made.
std::string Text(size_t length) {
  // The letters cycle a to z, so a cut at 255 bytes ends on a known letter instead of on a run of
  // identical bytes.
  std::string text(length, ' ');
  for (size_t i = 0; i < length; ++i) text[i] = char('a' + i % 26);
  return text;
}

struct MessageCase {
  size_t length;
  size_t kept;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.length << " bytes"; }

class SetReturnMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SetReturnMessageTest, KeepsAtMost255BytesAndTerminates) {
  PF_OutData out{};
  // Filling the field with '#' first makes any byte the call fails to write, or a missing
  // terminator, show up in the comparisons below.
  std::memset(out.return_msg, '#', sizeof(out.return_msg));
  // A flag is set beforehand so the test can see that writing the text leaves out_flags untouched.
  out.out_flags = PF_OutFlag_NON_PARAM_VARY;
  const std::string text = Text(GetParam().length);

  ravelline::SetReturnMessage(text, &out);

  const size_t kept = GetParam().kept;
  EXPECT_EQ(std::string(out.return_msg, kept), text.substr(0, kept));
  EXPECT_EQ(out.return_msg[kept], '\0');
  EXPECT_EQ(out.out_flags, PF_OutFlag_NON_PARAM_VARY);
}

// The cases 254, 255 and 256 bracket the bound: up to 255 the whole text is kept, and from 256 on
// only 255 bytes are kept.
INSTANTIATE_TEST_SUITE_P(Lengths, SetReturnMessageTest,
                         ::testing::Values(MessageCase{0, 0}, MessageCase{31, 31}, MessageCase{254, 254},
                                           MessageCase{255, 255}, MessageCase{256, 255}, MessageCase{300, 255}));

TEST(SetReturnMessageSequenceTest, ALaterTextReplacesAnEarlierOne) {
  PF_OutData out{};
  ravelline::SetReturnMessage("a longer first message", &out);
  ravelline::SetReturnMessage("second", &out);
  EXPECT_STREQ(out.return_msg, "second");
}

} // namespace
