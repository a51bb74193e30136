/*
 * Tests the about command. The effect writes a fixed two-line text and an empty line into the
 * output record through the ANSI suite's sprintf, acquiring and releasing that suite around the
 * write. Under Premiere Pro it answers with no error, makes no host call and leaves the message
 * untouched. When the ANSI suite is missing, it returns PF_Err_BAD_CALLBACK_PARAM without writing.
 */
#include "params/about.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support/host_fixture.h"

namespace {

class AboutTest : public ravelline_test::EffectHostTest {
 protected:
  // Sends the about command with a recognisable text already in the message field.
  PF_Err SendAbout() {
    // The command records are prepared before the text is placed, so the preparation does not
    // overwrite "untouched".
    host.PrepareCommandRecords();
    std::strcpy(host.out_data().return_msg, "untouched");
    return host.SendCommand(PF_Cmd_ABOUT);
  }
};

TEST_F(AboutTest, ShowsTwoLinesAndAnEmptyLine) {
  host.call_log().Enable(true);
  std::string text;
  ASSERT_EQ(host.About(&text), PF_Err_NONE);

  EXPECT_EQ(text, "Ravelline v1.8.0\nDelay's text transformations per character/word/line.\n\n");
  // The length is 72: 17 bytes for the version line with its newline, 53 for the description, and
  // 2 for the closing newlines.
  EXPECT_EQ(text.size(), 72u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  // Written once, through the ANSI suite's sprintf, which is given back.
  const auto calls = host.call_log().Entries();
  EXPECT_EQ(calls, (std::vector<std::string>{"AcquireSuite", "sprintf", "ReleaseSuite"}));
  EXPECT_EQ(host.SuiteAcquisitions(kPFANSISuite, kPFANSISuiteVersion1), 1);
}

TEST_F(AboutTest, PremiereProIsAnsweredWithoutAText) {
  // The application id is changed before the command is sent, so the effect sees Premiere Pro when
  // it handles it.
  host.appl_id = PF_APPL_ID_PREMIERE;
  host.call_log().Enable(true);
  EXPECT_EQ(SendAbout(), PF_Err_NONE);
  EXPECT_STREQ(host.out_data().return_msg, "untouched");
  EXPECT_TRUE(host.call_log().Entries().empty()); // not even a suite
}

TEST_F(AboutTest, MissingAnsiSuiteFailsWithoutWriting) {
  host.faults().MakeSuiteUnavailable(kPFANSISuite, kPFANSISuiteVersion1);
  EXPECT_EQ(SendAbout(), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_STREQ(host.out_data().return_msg, "untouched");
}

} // namespace
