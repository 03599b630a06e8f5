/*
 * Turns a thrown failure into a report on standard error. `fatal` throws a Panic; `run_guarded`
 * catches what its body throws and calls `report_current_exception`, which rethrows it to sort it
 * by type, then formats and writes the report. What no barrier catches reaches `on_terminate` once
 * `install_panic_hook` has run.
 */
#include "base/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pelkin {

namespace {

std::mutex stderr_mutex;

// Source paths are reported from the repository's native folder on.
std::string_view short_path(std::string_view file) {
  // The last "/native/" counts: "/w/native/src/a.cpp" gives "native/src/a.cpp". A path without it
  // stays whole.
  auto pos = file.rfind("/native/");
  return pos == std::string_view::npos ? file : file.substr(pos + 1);
}

[[noreturn]] void on_terminate() {
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (...) {
      report_current_exception(std::source_location::current());
    }
  } else {
    write_report(panic_report(__FILE__, __LINE__, 1, std::string("terminate called without an active exception")));
  }
  // A terminate handler must not return; _exit also skips static destructors and atexit handlers.
  _exit(101);
}

}  // namespace

void fatal(std::string message, std::source_location where) { throw Panic(std::move(message), where); }

std::string panic_report(std::string_view file, unsigned line, unsigned column,
                         const std::optional<std::string>& message) {
  std::string text = "Pelkin 启动失败\n\n错误信息: panicked at ";
  text += short_path(file);
  text += ":" + std::to_string(line) + ":" + std::to_string(column);
  if (message) text += ":\n" + *message;
  text += "\n\n请截图反馈给开发者。";
  return text;
}

void write_report(const std::string& report) {
  std::string line = report + "\n";
  std::lock_guard lock(stderr_mutex);
  // ::write bypasses stdio's buffer, so text already buffered there has to go out first.
  std::fflush(stderr);
  std::size_t off = 0;
  while (off < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + off, line.size() - off);
    // A short write resumes at `off`; an error drops the rest of the report.
    if (n <= 0) break;
    off += static_cast<std::size_t>(n);
  }
}

void report_current_exception(std::source_location where) {
  try {
    // Needs an exception in flight: a bare throw without one calls std::terminate.
    throw;
  } catch (const Panic& p) {
    write_report(panic_report(p.where().file_name(), p.where().line(), p.where().column(), p.message()));
  } catch (const std::exception& e) {
    write_report(panic_report(where.file_name(), where.line(), where.column(), std::string(e.what())));
  } catch (...) {
    write_report(panic_report(where.file_name(), where.line(), where.column(), std::nullopt));
  }
}

bool run_guarded(const std::function<void()>& body, std::source_location where) {
  try {
    body();
    return true;
  } catch (...) {
    report_current_exception(where);
    return false;
  }
}

void run_on_main_guarded(const std::function<void()>& body, std::source_location where) {
  if (!run_guarded(body, where)) _exit(101);
}

void install_panic_hook() { std::set_terminate(on_terminate); }

}  // namespace pelkin
