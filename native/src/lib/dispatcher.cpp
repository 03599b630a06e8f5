#include "dispatcher.h"

#include <memory>

#include "fatal.h"

namespace pelkin {

bool dispatch(const std::vector<Command>& table, App& app, Invocation invocation, const Reply& reply) {
  const Command* found = nullptr;
  for (const auto& c : table) {
    if (c.name == invocation.command) {  // byte for byte
      found = &c;
      break;
    }
  }
  if (!found) return false;

  if (found->run == RunOn::main_thread) {
    reply(found->body(app, invocation));
    return true;
  }
  auto call = std::make_shared<Invocation>(std::move(invocation));
  app.runtime.spawn([&app, found, call, reply] {
    bool completed = run_guarded([&] {
      if (found->run == RunOn::task) {
        reply(found->body(app, *call));
      } else {
        found->start(app, *call, reply);
      }
    });
    if (!completed) reply(fail("命令 " + call->command + " 执行时出错"));
  });
  return true;
}

}  // namespace pelkin
