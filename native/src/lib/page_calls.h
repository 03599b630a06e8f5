#pragma once
// The road of one page call: the permission check, then a plugin command or
// the dispatcher, with the shell's texts for names that match nothing.
#include <string>

#include "app.h"
#include "reply.h"

namespace pelkin {

struct PageCall {
  std::string window;  // label of the calling window
  std::string command;
  Json args;
  bool local_origin = false;  // the page came from the program's own asset store
};

void handle_page_call(App& app, PageCall call, const Reply& reply);

}  // namespace pelkin
