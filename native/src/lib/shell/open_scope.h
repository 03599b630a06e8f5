#pragma once
// What the shell plugin may hand to the system: web, e-mail and telephone
// addresses only, never a file or a program.
#include <string_view>

namespace pelkin {

bool may_open_with_system(std::string_view address);

}  // namespace pelkin
