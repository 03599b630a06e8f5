#pragma once
// The one global shortcut of the program. The Command key of the Mac keyboard
// is the Super key here; the same text is registered and shown to the user.
namespace pelkin {

inline constexpr const char* kMainShortcut = "Super+Shift+A";

}  // namespace pelkin
