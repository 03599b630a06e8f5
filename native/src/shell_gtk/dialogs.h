#pragma once
// The dialog plugin: file open and save choosers and message boxes, shown
// without blocking the event loop; each answers its call when it closes.
#include <gtk/gtk.h>

#include "lib/command_args.h"
#include "lib/reply.h"

namespace pelkin {

// "open": a path, a list of paths (`multiple`) or null; "save": a path or null.
void show_file_dialog(GtkWindow* parent, bool save, const CommandArgs& args, const Reply& reply);
// "message": true when the user confirmed.
void show_message_dialog(GtkWindow* parent, const CommandArgs& args, const Reply& reply);

}  // namespace pelkin
