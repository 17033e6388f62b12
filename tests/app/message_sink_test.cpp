/*
 * Tests the message sink: which channels write CR LF lines to the installed report and flush them,
 * which reach an installed front end, how a fatal message completes the report, prints or shows
 * its text and exits with 255, and how format_text cuts its output. ReportTest gives each test a
 * fresh temporary directory and report path, and its TearDown uninstalls the report and the front
 * end, which are global, so no test sees another's.
 */
#include "app/message_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Records what the sink asks of a front end, in order.
class RecordingUi : public MessageUi {
 public:
  // Each call adds a token, field calls with their channel's number, and tests compare the whole
  // string, so both the order and the count of calls are checked.
  void show_fatal(const char* text) override { calls += "fatal:" + std::string(text) + ";"; }
  void show_field(MessageChannel channel, const char* text) override {
    calls += "field" + std::to_string(channel) + ":" + text + ";";
  }
  void handle_pending_event() override { calls += "event;"; }
  void progress_update() override { calls += "progress;"; }
  std::string calls;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A report file in a fresh temporary directory, installed as the sink's report.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kinfold-sink-XXXXXX";
    // mkdtemp fills in the Xs of the pattern in place and returns it; the name is copied into
    // directory_ before the array goes out of scope.
    directory_ = mkdtemp(pattern);
    path_ = directory_ + "/Out.STD";
  }
  void TearDown() override {
    set_report_file(nullptr);
    install_message_ui(nullptr);
    std::remove(path_.c_str());
    rmdir(directory_.c_str());
  }
  void open_report() {
    report_ = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(report_, nullptr);
    set_report_file(report_);
  }
  void close_report() {
    // The sink lets go of the report before it is closed, so it never holds a closed file.
    set_report_file(nullptr);
    std::fclose(report_);
  }

  std::string directory_;
  std::string path_;
  std::FILE* report_ = nullptr;
};

TEST_F(ReportTest, ReportChannelsWriteCrLfLinesAndOthersWriteNothing) {
  open_report();
  post_message("one", mcReport);
  post_message("silent", mcSilent);
  post_message("three", mcLog);
  post_message("four", mcLogAlt);
  post_message("percent", mcPercent);
  post_message("their", mcTheirRelative);
  post_message("your", mcYourRelative);
  post_message("eight", static_cast<MessageChannel>(8));
  post_message("large", static_cast<MessageChannel>(65535));
  post_message("", mcReport);
  close_report();
  // Only mcReport, mcLog and mcLogAlt write; the silent and field channels and the unknown numbers
  // 8 and 65535 write nothing, while an empty message still writes a bare CR LF.
  EXPECT_EQ(read_file(path_), "one\r\nthree\r\nfour\r\n\r\n");
}

TEST_F(ReportTest, ReportChannelFlushesEachLine) {
  open_report();
  post_message("first line", mcReport);
  // The file is read while the report is still open, so the line must already have been flushed.
  EXPECT_EQ(read_file(path_), "first line\r\n");  // on disk before the report is closed
  close_report();
}

TEST_F(ReportTest, WithoutAReportNothingIsWritten) {
  post_message("nowhere", mcReport);
  post_message("nowhere", mcLog);
  EXPECT_EQ(report_file(), nullptr);
}

TEST(MessageUiHooks, FieldChannelsReachTheFrontEndAndChannelSixHandlesAnEventFirst) {
  RecordingUi ui;
  install_message_ui(&ui);
  post_message("42", mcPercent);
  post_message("SMITH, John", mcTheirRelative);
  post_message("SMYTH, Jon", mcYourRelative);
  post_message("report", mcReport);
  post_message("ignored", static_cast<MessageChannel>(9));
  progress_update();
  install_message_ui(nullptr);
  // The their-relative channel, 6, handles a pending event before its field is shown; the report
  // message and channel 9 make no call, and progress_update reaches the front end.
  EXPECT_EQ(ui.calls, "field5:42;event;field6:SMITH, John;field7:SMYTH, Jon;progress;");
}

TEST(MessageUiHooks, WithoutAFrontEndFieldChannelsDoNothing) {
  install_message_ui(nullptr);
  ::testing::internal::CaptureStderr();
  post_message("42", mcPercent);
  post_message("name", mcTheirRelative);
  post_message("name", mcYourRelative);
  progress_update();
  // With no front end installed, these calls write nothing to standard error either.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

using FatalChannelDeathTest = ReportTest;

// The child writes unflushed lines, then a fatal message: everything must be on disk after the
// exit, with the fatal text as the report's last line.
TEST_F(FatalChannelDeathTest, FatalMessageCompletesTheReportAndExits255) {
  // The block runs in a child process; the 2000 lines go through channels that do not flush, so
  // only the fatal path can have put them on disk. The pattern must match the child's whole
  // standard error: the fatal text and a line feed.
  EXPECT_EXIT(
      {
        open_report();
        post_message("header", mcLog);
        for (int i = 0; i < 2000; ++i) post_message("an unflushed line of the report", mcLogAlt);
        post_message("Rule 3: unknown keyword", mcFatal);
      },
      ::testing::ExitedWithCode(255), "^Rule 3: unknown keyword\n$");
  // The parent reads the report after the child has exited, so the check shows what the fatal path
  // left on disk.
  const std::string report = read_file(path_);
  std::string expected = "header\r\n";
  for (int i = 0; i < 2000; ++i) expected += "an unflushed line of the report\r\n";
  expected += "Rule 3: unknown keyword\r\n";
  EXPECT_EQ(report, expected);
}

TEST_F(FatalChannelDeathTest, FatalMessageWithoutAReportStillShowsTheTextAndExits255) {
  // With no report installed, the text is still printed to standard error before the exit.
  EXPECT_EXIT(post_message("GEDCOM ERROR:  Memory Error Number 2 has occurred", mcFatal),
              ::testing::ExitedWithCode(255), "^GEDCOM ERROR:  Memory Error Number 2 has occurred\n$");
}

TEST_F(FatalChannelDeathTest, FrontEndShowsTheFatalTextAfterTheReportIsOnDisk) {
  // The front end's box comes after the files are closed: when it is shown, the report already
  // ends with the text.
  class CheckingUi : public MessageUi {
   public:
    explicit CheckingUi(std::string path) : path_(std::move(path)) {}
    void show_fatal(const char* text) override {
      // The report is checked inside show_fatal and the verdict printed, so the parent's pattern
      // sees whether the file was complete when the box appeared; that pattern also shows that the
      // sink prints nothing else with a front end installed.
      const bool on_disk = read_file(path_) == std::string(text) + "\r\n";
      std::fprintf(stderr, "box:%s:%s\n", text, on_disk ? "report complete" : "report incomplete");
    }
    std::string path_;
  };
  EXPECT_EXIT(
      {
        CheckingUi ui(path_);
        install_message_ui(&ui);
        open_report();
        post_message("boom", mcFatal);
      },
      ::testing::ExitedWithCode(255), "^box:boom:report complete\n$");
}

TEST(FormatText, FormatsLikeSprintfAndNeverOverrunsTheBuffer) {
  char buffer[16];
  EXPECT_STREQ(format_text(buffer, "%s %d%%", "Percent", 42), "Percent 42%");
  // A 16-byte buffer holds 15 characters and the terminator; the call returns the buffer it was
  // given.
  EXPECT_EQ(format_text(buffer, "%s", "a text far longer than sixteen bytes"), buffer);
  EXPECT_STREQ(buffer, "a text far long");

  char small[4] = {'x', 'x', 'x', 'x'};
  // With an explicit size of 3, only "12" and its terminator are written, leaving the fourth byte
  // as it was.
  EXPECT_STREQ(format_text(small, 3, "%d", 12345), "12");
  EXPECT_EQ(small[3], 'x');
}

}  // namespace
