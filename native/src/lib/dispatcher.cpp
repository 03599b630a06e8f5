#include "dispatcher.h"

#include <memory>

#include "fatal.h"

namespace pelkin {

const Command* find_command(const std::vector<Command>& table, std::string_view name) {
  for (const auto& c : table)
    if (c.name == name) return &c;  // byte for byte
  return nullptr;
}

void run_command(const Command& entry, App& app, Invocation invocation, const Reply& reply) {
  const Command* found = &entry;
  if (found->run == RunOn::main_thread) return reply(found->body(app, invocation));
  if (found->run == RunOn::main_thread_deferred) return found->start(app, invocation, reply);
  auto call = std::make_shared<Invocation>(std::move(invocation));
  WorkerPool::Task task = [&app, found, call, reply] {
    bool completed = run_guarded([&] {
      if (found->run == RunOn::task) {
        reply(found->body(app, *call));
      } else {
        found->start(app, *call, reply);
      }
    });
    if (!completed) reply(fail("命令 " + call->command + " 执行时出错"));
  };
  if (found->lane)
    found->lane(app).spawn(std::move(task));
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
