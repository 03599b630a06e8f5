#pragma once
// What every command is handed: the shell, the run time, the registered state
// and the compiled context.
#include "config/compiled_context.h"
#include "event_hub.h"
#include "media_files.h"
#include "runtime.h"
#include "shell/shell.h"
#include "state_registry.h"

namespace pelkin {

struct App {
  Shell& shell;
  Runtime& runtime;
  StateRegistry& states;
  EventHub& events;
  MediaFiles& media;
  const CompiledContext& context;
};

}  // namespace pelkin
