/*
 * Looks a call's name up in a command table and hands the entry to run_command, which stays on the
 * calling thread for the two main-thread modes and otherwise queues a task on the entry's lane or
 * the app's runtime.
 */
#include "dispatcher.h"

#include <memory>

#include "base/fatal.h"

namespace pelkin {

const Command* find_command(const std::vector<Command>& table, std::string_view name) {
  for (const auto& c : table)
    if (c.name == name) return &c;  // byte for byte
  return nullptr;
}

void run_command(const Command& command, App& app, Invocation invocation, const Reply& reply) {
  if (command.run == RunOn::main_thread) return reply(command.body(app, invocation));
  if (command.run == RunOn::main_thread_deferred) return command.start(app, invocation, reply);
  auto call = std::make_shared<Invocation>(std::move(invocation));
  // Holds `app` by reference, so it too must outlive the task; `reply` is copied because the
  // caller's reference may be gone when a worker runs this.
  WorkerPool::Task task = [&app, &command, call, reply] {
    bool completed = run_guarded([&] {
      if (command.run == RunOn::task) {
        reply(command.body(app, *call));
      } else {
        command.start(app, *call, reply);
      }
    });
    if (!completed) reply(fail("命令 " + call->command + " 执行时出错"));
  };
  if (command.lane)
    command.lane(app).spawn(std::move(task));
  else
    app.runtime.spawn(std::move(task));
}

bool dispatch(const std::vector<Command>& table, App& app, Invocation invocation, const Reply& reply) {
  const Command* found = find_command(table, invocation.command);
  if (!found) return false;
  run_command(*found, app, std::move(invocation), reply);
  return true;
}

}  // namespace pelkin
