#pragma once
// Registers the plugins whose commands need the GTK back end.
namespace pelkin {

class GtkShell;
void register_shell_plugins(GtkShell& shell);

}  // namespace pelkin
