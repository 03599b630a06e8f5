#pragma once
// Shortcut texts as the program writes them ("Super+Shift+A") in the form
// GTK's accelerator parser reads ("<Super><Shift>A").
#include <string>

#include "base/result.h"

namespace pelkin {

Result<std::string> gtk_accelerator(const std::string& shortcut);

}  // namespace pelkin
