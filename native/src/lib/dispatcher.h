#pragma once
// Selects a page call's command by its exact name and runs it: the short
// commands and the shell's plugin commands on the main thread, every other one
// as a task.
#include <string>
#include <string_view>
#include <vector>

#include "config/command_grant.h"
#include "app.h"
#include "command_args.h"
#include "reply.h"
#include "worker_pool.h"

namespace pelkin {

struct Invocation {
  std::string command;
  CommandArgs args;
  std::string window;  // label of the calling window
};

enum class RunOn {
  main_thread,           // short commands, answered inside the dispatcher
  task,                  // run on a worker; the returned outcome is the answer
  deferred,              // started on a worker; answers through the Reply when its work ends
  main_thread_deferred,  // started on the main thread (a dialog); answers through the Reply when it ends
};

struct Command {
  std::string_view name;
  RunOn run;
  std::function<Outcome(App&, const Invocation&)> body;                 // main_thread and task
  std::function<void(App&, const Invocation&, Reply)> start = nullptr;  // deferred and main_thread_deferred
  CommandGrant grant = kWindowsGrant;                                   // who may call it; checked before anything runs
  // The workers of a subsystem that waits on the network; the shared ones when null.
  WorkerPool& (*lane)(App&) = nullptr;
};

// `command` run on its subsystem's own workers.
inline Command on_lane(Command command, WorkerPool& (*lane)(App&)) {
  command.lane = lane;
  return command;
}

// The entry named `name` byte for byte, or null.
const Command* find_command(const std::vector<Command>& table, std::string_view name);

// Runs `command` with the call; its answer goes to `reply`. The entry must
// outlive the call: a task holds on to it.
void run_command(const Command& command, App& app, Invocation invocation, const Reply& reply);

// Handles a call of one of `table`'s commands and returns true; returns
// false, leaving `reply` unanswered, for any other name.
bool dispatch(const std::vector<Command>& table, App& app, Invocation invocation, const Reply& reply);

}  // namespace pelkin
