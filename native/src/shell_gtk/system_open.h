#pragma once
// Hands a web, e-mail or telephone address to the program the desktop opens it with.
#include <string>

#include "base/result.h"

namespace pelkin {

Status open_with_system(const std::string& address);

}  // namespace pelkin
