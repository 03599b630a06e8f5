/*
 * Grabs a key combination for as long as a GlobalShortcut object lives: bind creates and grabs it,
 * fired passes presses to its handler, and the destructor releases the grab.
 */
#include "shortcut.h"

#include <keybinder.h>

#include "base/fatal.h"
#include "lib/shell/accelerator.h"

namespace pelkin {

Result<std::unique_ptr<GlobalShortcut>> GlobalShortcut::bind(const std::string& shortcut,
                                                             std::function<void(ShortcutState)> handler) {
  auto keystring = TRY(gtk_accelerator(shortcut));
  // A function-local static runs its initialiser once, so later binds skip the keybinder setup.
  static const bool ready = [] {
    keybinder_init();
    // Cooked accelerators drop Shift from "<Super><Shift>A" and the grab never fires.
    keybinder_set_use_cooked_accelerators(FALSE);
    return true;
  }();
  (void)ready;
  if (!keybinder_supported()) return fail("global shortcuts need an X11 display");
  std::unique_ptr<GlobalShortcut> bound(new GlobalShortcut(keystring, std::move(handler)));
  // keybinder keeps this raw pointer; moving the unique_ptr leaves the object's address unchanged.
  if (!keybinder_bind(bound->keystring_.c_str(), fired, bound.get()))
    return fail(shortcut + " is held by another program or cannot be grabbed");
  // Set only after the grab succeeded, so a failed bind destroys the object without unbinding.
  bound->bound_ = true;
  return bound;
}

GlobalShortcut::~GlobalShortcut() {
  if (bound_) keybinder_unbind(keystring_.c_str(), fired);
}

void GlobalShortcut::fired(const char*, void* self) {
  // keybinder reports presses only.
  run_on_main_guarded([&] { static_cast<GlobalShortcut*>(self)->handler_(ShortcutState::pressed); });
}

}  // namespace pelkin
