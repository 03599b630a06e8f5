#pragma once
// The program's one fatal-error path. `fatal` raises a failure that unwinds to
// the nearest barrier (a task, a C callback, the start-up sequence); the
// barrier writes the report and ends what failed: the task, or on the main
// thread the process with status 101. No exception ever crosses a C frame.
#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace pelkin {

class Panic : public std::exception {
 public:
  Panic(std::optional<std::string> message, std::source_location where)
      : message_(std::move(message)), where_(where) {}
  const char* what() const noexcept override { return message_ ? message_->c_str() : "panic"; }
  const std::optional<std::string>& message() const { return message_; }
  const std::source_location& where() const { return where_; }

 private:
  std::optional<std::string> message_;
  std::source_location where_;
};

[[noreturn]] void fatal(std::string message, std::source_location where = std::source_location::current());

// The report's text for a failure at `where`; a message may span lines.
std::string panic_report(std::string_view file, unsigned line, unsigned column,
                         const std::optional<std::string>& message);

// Writes one report, or one diagnostic line, in a single locked write to standard error.
void write_report(const std::string& report);

// Writes the report for the exception in flight (inside a catch block).
// Exceptions that carry no location are reported at `where`, the barrier.
void report_current_exception(std::source_location where);

// Runs `body`; a failure is reported and swallowed. Returns whether it completed.
bool run_guarded(const std::function<void()>& body,
                 std::source_location where = std::source_location::current());

// For C callbacks on the main thread: a failure is reported and ends the process with 101.
void run_on_main_guarded(const std::function<void()>& body,
                         std::source_location where = std::source_location::current());

// Makes uncaught failures anywhere (threads, std::terminate) write the report.
void install_panic_hook();

}  // namespace pelkin
