#include "run.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "base/fatal.h"
#include "command_table.h"
#include "config/compiled_context.h"
#include "lib/shell/backend.h"
#include "lib/shutdown.h"
#include "page_calls.h"
#include "setup.h"
#include "update/commands.h"
#include "update/privileged_install.h"

namespace pelkin {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<CompiledContext> context;
};

void* context_thread_entry(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  run_guarded([&] { job->context = build_context(embedded_assets()); });
  return nullptr;
}

// Builds the compiled context on a thread of its own with an 8 MiB stack.
CompiledContext build_context_on_thread() {
  ContextJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  int created = pthread_create(&thread, &attr, context_thread_entry, &job);
  pthread_attr_destroy(&attr);
  if (created != 0) fatal("unable to create thread with 8MiB stack");
  if (pthread_join(thread, nullptr) != 0) fatal("failed to join the compiled-context thread");
  if (!job.context) {
    write_report("[Pelkin] 创建编译上下文失败");
    _exit(101);
  }
  return std::move(*job.context);
}

// Ends the process at once: tasks still running (a long engine request, an SSH
// wait) must neither hold up exit nor outlive the objects they use.
[[noreturn]] void end_process(int status) {
  std::cout.flush();
  std::cerr.flush();
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();  // _exit skips the check a sanitized build makes at exit
#endif
  _exit(status);
}

[[noreturn]] void start(int argc, char** argv) {
  ShellOptions options;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;

  update::receive_restart();
  CompiledContext context = build_context_on_thread();
  static SteadyClock clock;
  static Runtime runtime(clock);  // lives until the process ends (with its clock): tasks may still run at exit
  static StateRegistry states;
  static EventHub events;
  static MediaFiles media;
  App* app = nullptr;
  const std::vector<Command>* commands = nullptr;
  auto shell = make_gtk_shell(context, events, media, options, [&app, &commands](PageCall call, const Reply& reply) {
    if (update::has_come_up()) return handle_page_call(*commands, *app, std::move(call), reply);
    // The first answer shows that this program has come up: an update's restart is over.
    handle_page_call(*commands, *app, std::move(call), Reply([app = app, reply](Outcome outcome) {
      reply(std::move(outcome));
      update::came_up(*app);
    }));
  });
  if (!shell) fatal("运行 Pelkin 时出错: " + shell.error());
  const std::vector<Command> table = command_table((*shell)->plugin_commands());
  commands = &table;
  App instance{**shell, runtime, states, events, media, context};
  app = &instance;
  register_window_events(instance);
  update::finish_restart(instance);
  int status = (*shell)->run([&instance] { setup(instance); });
  run_shutdown_hooks();
  end_process(status);  // before the shell, the context and the App go out of scope
}

}  // namespace

int run(int argc, char** argv) {
  install_panic_hook();
  // As root through pkexec: the install step alone, with nothing else of the program started.
  if (update::is_privileged_install(argc, argv))
    return update::run_privileged_install(build_context(embedded_assets()).config);
  run_guarded([&] { start(argc, argv); });
  end_process(101);  // start-up failed; its report is written
}

}  // namespace pelkin
