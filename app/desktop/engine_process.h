// A conversion or a compare run in a child process, so that whatever ends the engine's work (a
// fatal message, a crash) ends only the child: the desktop shows why and goes on.
//
// The child reports through a pipe: the conversion's percentage, the compare's three fields
// (the newest texts, a few times a second), the fatal text, and what the work sends back as its
// result (the conversion's summary). It ends with _exit: nothing of
// the desktop (the terminal, the toolkit's exit handlers) runs in it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "app/message_sink.h"

// What the desktop does with the child's reports while it waits.
class EngineListener {
 public:
  virtual ~EngineListener() = default;
  virtual void conversionPercent(int /*percent*/) {}
  virtual void compareField(MessageChannel /*channel*/, const std::string& /*text*/) {}
};

class EngineProcess {
 public:
  EngineProcess() = default;
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Runs work in a child process, which ends with status 0 when work returns. False (with the
  // reason in failure()) when no child could be started.
  bool start(const std::function<void()>& work);

  // Waits up to timeout_ms for reports, passes them on, and returns true while the child runs.
  // Once it returns false, the child has ended and succeeded() and failure() tell how.
  bool wait(int timeout_ms, EngineListener& listener);

  bool succeeded() const { return ended && status == 0; }
  // What the work sent with send_engine_result (empty when it sent nothing).
  const std::string& result() const { return resultText; }
  // Why it failed, for the user: the fatal text the child sent, else that the work (named, as
  // "conversion") stopped unexpectedly.
  std::string failure(const char* work_name) const;

 private:
  void readReports(EngineListener& listener);
  void reap();

  pid_t child = -1;
  int reports = -1;  // the pipe's reading end
  std::string pending;  // bytes of a report not read whole yet
  std::string failureText;
  std::string resultText;
  bool ended = false;
  bool bySignal = false;
  int status = -1;
};

// Inside the work of an EngineProcess (in the child): sends the text to the desktop, where
// EngineProcess::result() gives it once the child has ended. Nothing outside a child.
void send_engine_result(const std::string& text);
