#pragma once
// One call of the page as the shell back end hands it over.
#include <string>

#include "base/json.h"

namespace pelkin {

struct PageCall {
  std::string window;  // label of the calling window
  std::string command;
  Json args;
  bool local_origin = false;  // the page came from the program's own asset store
};

}  // namespace pelkin
