#pragma once
// Creating a shell back end and running its event loop.
#include <functional>
#include <memory>

#include "config/compiled_context.h"
#include "lib/dispatcher.h"
#include "lib/event_hub.h"
#include "lib/media_files.h"
#include "lib/reply.h"
#include "page_call.h"
#include "shell.h"

namespace pelkin {

class ShellBackend : public Shell {
 public:
  // Creates the configured windows, runs `on_ready` once on the main thread
  // when the loop starts, and runs the loop until exit; returns the exit status.
  virtual int run(std::function<void()> on_ready) = 0;
  // The back end's own page-callable commands, for the command table; they
  // use the back end and live no longer than it.
  virtual std::vector<Command> plugin_commands() = 0;
};

struct ShellOptions {
  bool automation = false;  // let WebKit's WebDriver drive the windows
};

using PageCallSink = std::function<void(PageCall, const Reply&)>;

// The GTK + WebKitGTK back end; an error text when no display can be opened.
// `media` lists the local files the page may play through "<origin>/media/?path=".
Result<std::unique_ptr<ShellBackend>> make_gtk_shell(const CompiledContext& context, EventHub& events,
                                                     const MediaFiles& media, ShellOptions options,
                                                     PageCallSink on_call);

}  // namespace pelkin
