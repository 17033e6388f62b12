#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/desktop/engine_process.h"

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/desktop/progress_windows.h"

namespace {

// A report on the pipe: one byte for its kind, four for the text's length, the text.
enum ReportKind : char {
  kPercentReport = 'P',
  kFatalReport = 'F',
  kResultReport = 'R',
  // the compare's fields go as their channel number
};
constexpr std::size_t kReportHead = 5;

// The conversion's percentage is sent when it changes, but not more often than the screen can
// usefully show; the compare's fields a few times a second, the newest texts only.
constexpr auto kPercentInterval = std::chrono::milliseconds(20);
constexpr auto kFieldInterval = std::chrono::milliseconds(50);
// The clock is looked at every so many names of their relatives (one for each person of yours),
// not at each.
constexpr int kCandidatesPerLook = 64;

// The handlers the toolkit installed give the terminal back and end the program: in the child
// they would do that to the parent's terminal.
constexpr int kToolkitSignals[] = {SIGINT,  SIGTERM, SIGQUIT, SIGHUP, SIGABRT, SIGSEGV,
                                   SIGILL,  SIGFPE,  SIGBUS,  SIGWINCH, SIGALRM, SIGPIPE};

std::string report(char kind, std::string_view text) {
  const auto length = static_cast<std::uint32_t>(text.size());
  std::string bytes(1, kind);
  bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
  bytes.append(text);
  return bytes;
}

// The child's side of the message sink: what the desktop's hooks would show goes down the pipe.
class ChildMessageUi final : public MessageUi {
 public:
  explicit ChildMessageUi(int pipe) : pipe{pipe} {}

  void show_fatal(const char* text) override { sendWhole(report(kFatalReport, text)); }

  void sendResult(const std::string& text) {
    sendWhole(report(kResultReport, text));
    ::fcntl(pipe, F_SETFL, ::fcntl(pipe, F_GETFL) | O_NONBLOCK);
  }

  // A report that must arrive, however long the parent takes to read.
  void sendWhole(const std::string& bytes) {
    ::fcntl(pipe, F_SETFL, ::fcntl(pipe, F_GETFL) & ~O_NONBLOCK);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::write(pipe, bytes.data() + sent, bytes.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  [[noreturn]] void end_process(int status) override { ::_exit(status); }

  void handle_pending_event() override {
    theirWanted = false;
    if (++candidates < kCandidatesPerLook) return;
    candidates = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextFields) return;
    nextFields = now + kFieldInterval;
    theirWanted = true;
  }

  // Percent and your relative change once per person of yours, and so does their relative (the
  // last candidate scored); it is taken only when the fields are due and then sends all three.
  void show_field(MessageChannel channel, const char* text) override {
    if (channel == mcPercent) {
      percent = text;
    } else if (channel == mcYourRelative) {
      yourRelative = text;
    } else if (channel == mcTheirRelative && theirWanted) {
      theirWanted = false;
      send(report(static_cast<char>(mcPercent), percent) + report(static_cast<char>(mcYourRelative), yourRelative) +
           report(static_cast<char>(mcTheirRelative), text));
    }
  }

  void progress_window_open(std::FILE* gedcom) override {
    file = gedcom;
    struct stat status{};
    length = gedcom != nullptr && ::fstat(fileno(gedcom), &status) == 0 ? status.st_size : 0;
    lastPercent = 0;
    send(report(kPercentReport, "0"));
  }

  void progress_update() override {
    if (file == nullptr) return;
    const std::int32_t shown = VFileProgressText::percentOf(std::ftell(file), length);
    if (shown == lastPercent) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextPercent) return;
    nextPercent = now + kPercentInterval;
    lastPercent = shown;
    send(report(kPercentReport, std::to_string(shown)));
  }

  void progress_window_close() override { file = nullptr; }

 private:
  // Progress may be lost when the parent is busy (a help window open, say): the pipe does not
  // block, and a report that does not fit is dropped whole (it is shorter than PIPE_BUF).
  void send(const std::string& bytes) {
    if (bytes.size() > PIPE_BUF) return;
    while (::write(pipe, bytes.data(), bytes.size()) < 0 && errno == EINTR) {
    }
  }

  int pipe;
  std::FILE* file = nullptr;
  std::int64_t length = 0;
  std::int32_t lastPercent = 0;
  std::chrono::steady_clock::time_point nextPercent{};
  std::chrono::steady_clock::time_point nextFields{};
  int candidates = 0;
  bool theirWanted = false;
  std::string percent;
  std::string yourRelative;
};

ChildMessageUi* g_child_ui = nullptr;  // in the child: its side of the pipe

[[noreturn]] void runChild(int pipe, const std::function<void()>& work) {
  for (int signal : kToolkitSignals) ::signal(signal, SIG_DFL);
  // The terminal belongs to the desktop: nothing the engine might print may reach it.
  const int nothing = ::open("/dev/null", O_RDWR);
  if (nothing >= 0) {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(nothing, fd);
    if (nothing > STDERR_FILENO) ::close(nothing);
  }
  ::fcntl(pipe, F_SETFL, ::fcntl(pipe, F_GETFL) | O_NONBLOCK);
  static ChildMessageUi ui{pipe};
  g_child_ui = &ui;
  install_message_ui(&ui);
  work();
  end_program(0);  // every file closed (flushed), then _exit through the hook
}

}  // namespace

EngineProcess::~EngineProcess() {
  if (reports >= 0) ::close(reports);
  // A child still running when its desktop goes would write into a pipe nobody reads: it is ended
  // (the program is ending anyway).
  if (child > 0 && !ended) {
    ::kill(child, SIGTERM);
    reap();
  }
}

bool EngineProcess::start(const std::function<void()>& work) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    failureText = std::string{"Could not start the work: "} + std::strerror(errno);
    return false;
  }
  std::fflush(nullptr);  // nothing buffered may be written twice, by the parent and the child
  child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    runChild(ends[1], work);
  }
  ::close(ends[1]);
  if (child < 0) {
    failureText = std::string{"Could not start the work: "} + std::strerror(errno);
    ::close(ends[0]);
    return false;
  }
  reports = ends[0];
  return true;
}

bool EngineProcess::wait(int timeout_ms, EngineListener& listener) {
  if (ended) return false;
  pollfd pipe{reports, POLLIN, 0};
  const int ready = ::poll(&pipe, 1, timeout_ms);
  if (ready <= 0) return true;
  readReports(listener);
  return !ended;
}

void EngineProcess::readReports(EngineListener& listener) {
  char buffer[8192];
  const ssize_t n = ::read(reports, buffer, sizeof buffer);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
  }
  if (n <= 0) {  // the child has closed its end: it has ended
    reap();
    return;
  }
  pending.append(buffer, static_cast<std::size_t>(n));
  std::size_t at = 0;
  while (pending.size() - at >= kReportHead) {
    std::uint32_t length = 0;
    std::memcpy(&length, pending.data() + at + 1, sizeof length);
    if (pending.size() - at - kReportHead < length) break;
    const char kind = pending[at];
    const std::string text = pending.substr(at + kReportHead, length);
    at += kReportHead + length;
    if (kind == kPercentReport) {
      listener.conversionPercent(std::atoi(text.c_str()));
    } else if (kind == kFatalReport) {
      failureText = text;
    } else if (kind == kResultReport) {
      resultText = text;
    } else {
      listener.compareField(static_cast<MessageChannel>(kind), text);
    }
  }
  pending.erase(0, at);
}

void EngineProcess::reap() {
  int raw = 0;
  while (::waitpid(child, &raw, 0) < 0) {
    if (errno != EINTR) {
      raw = 0xff00;  // lost: as a failure without a reason
      break;
    }
  }
  ended = true;
  if (WIFSIGNALED(raw)) {
    bySignal = true;
    status = -WTERMSIG(raw);
  } else {
    status = WEXITSTATUS(raw);
  }
}

std::string EngineProcess::failure(const char* work_name) const {
  if (!failureText.empty()) return failureText;
  std::string text = std::string{"The "} + work_name + " stopped unexpectedly";
  if (bySignal) {
    const char* name = ::strsignal(-status);
    text += std::string{" ("} + (name != nullptr ? name : "signal " + std::to_string(-status)) + ")";
  } else {
    text += " (exit status " + std::to_string(status) + ")";
  }
  return text + ".";
}

void send_engine_result(const std::string& text) {
  if (g_child_ui != nullptr) g_child_ui->sendResult(text);
}
