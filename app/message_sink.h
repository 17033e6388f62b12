// The message sink: the only way the engine (gedlib, gedcom, match) speaks to the user.
//
// The engine hands every line of text to post_message together with a channel number, and the
// front end decides what the channel does. Channels 0, 1, 3 and 4 write to the report file while
// one is open; channels 5 to 7 and progress_update reach whatever the front end installed through
// install_message_ui. This header includes no UI code, so the engine, the command-line program,
// the tests and the benchmarks build without the UI toolkit.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum MessageChannel : std::uint16_t {
  mcFatal = 0,          // report line, close all files, error box, exit 255; never returns
  mcReport = 1,         // report line, then flush the report
  mcSilent = 2,         // nothing
  mcLog = 3,            // report line, no flush
  mcLogAlt = 4,         // report line, no flush
  mcPercent = 5,        // percent field of the compare window
  mcTheirRelative = 6,  // one pending event is handled first, then the their-relative field
  mcYourRelative = 7,   // your-relative field
  // 8 and above are ignored.
};

// Exit status of the process after a fatal message.
inline constexpr int kFatalExitStatus = 255;

// What a front end installs to give channels 0 and 5 to 7, and progress_update, a meaning.
// Every hook has a do-nothing default except show_fatal, whose default writes the text on
// standard error (the behaviour of a program without a UI).
class MessageUi {
 public:
  virtual ~MessageUi() = default;

  // Channel 0, after the report line is written and all files are closed: show the text
  // (an error box with one OK button). The sink ends the process with status 255 afterwards.
  virtual void show_fatal(const char* text);

  // Channels 5, 6 and 7: show the text in that channel's field, if the field exists now.
  virtual void show_field(MessageChannel /*channel*/, const char* /*text*/) {}

  // Channel 6, before its field is set: let the application handle one pending event.
  virtual void handle_pending_event() {}

  // progress_update(): advance the conversion window's percentage, if one is shown.
  virtual void progress_update() {}

  // A conversion begins reading the GEDCOM stream (show its progress) and ends (take it away).
  virtual void progress_window_open(std::FILE* /*gedcom*/) {}
  virtual void progress_window_close() {}

  // Last thing before the process ends (after a fatal message, or when an action ends the
  // program): a front end restores the terminal here. The sink calls exit afterwards.
  virtual void end_process(int /*status*/) {}
};

// Installs the front end's hooks; null brings back the built-in behaviour (fatal text on
// standard error, every other hook silent). The sink does not own the object.
void install_message_ui(MessageUi* ui);

// Posts one line of text (no line end) on a channel; see MessageChannel for what each does.
// A fatal message (mcFatal) does not return.
void post_message(const char* text, MessageChannel channel);

// The report that channels 0, 1, 3 and 4 write to: null when no report is open. The compare
// sets it when it opens its report and clears it when it closes the report.
std::FILE* report_file();
void set_report_file(std::FILE* report);

// Advances the conversion progress shown by the front end (called once per person written).
void progress_update();

// The conversion's progress display, around the walk over the GEDCOM stream: the front end shows
// how far the stream has been read each time progress_update is called in between.
void progress_window_open(std::FILE* gedcom);
void progress_window_close();

// Ends the program at once with the status: every file is closed (flushed) first, the work that
// was left half done is undone (the abandon handlers below), and the front end restores what it
// must (MessageUi::end_process).
[[noreturn]] void end_program(int status);

// Work that must be undone when the program ends before finishing it (a database change half
// made): end_program runs the handlers still registered, newest first. A handler is taken away
// with the same context when its work completes or has been undone otherwise.
using AbandonHandler = void (*)(void* context);
void push_abandon_handler(AbandonHandler handler, void* context);
void pop_abandon_handler(void* context);

// Formats like sprintf into buffer and returns buffer. The output is always cut to fit the
// buffer's size and NUL-terminated, so an argument longer than expected can shorten the text but
// never overrun the buffer.
char* format_text(char* buffer, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
char* format_text_v(char* buffer, std::size_t size, const char* format, std::va_list args)
    __attribute__((format(printf, 3, 0)));

// The usual form: the buffer is an array whose size the compiler knows.
template <std::size_t N>
char* format_text(char (&buffer)[N], const char* format, ...)
    __attribute__((format(printf, 2, 3)));

template <std::size_t N>
char* format_text(char (&buffer)[N], const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  format_text_v(buffer, N, format, args);
  va_end(args);
  return buffer;
}
