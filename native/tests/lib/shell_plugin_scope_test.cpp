/*
 * Two tables check text that comes from the program's pages or settings: which addresses may be
 * opened with the system, and how a shortcut is rewritten in GTK's form or refused with a reason.
 */
#include <gtest/gtest.h>

#include "lib/shell/accelerator.h"
#include "lib/shell/open_scope.h"

namespace pelkin {
namespace {

TEST(ShellOpen, OnlyWebMailAndTelephoneAddresses) {
  struct Case {
    const char* address;
    bool allowed;
  } cases[] = {
      {"https://example.com/a?b=c", true},
      {"HTTP://example.com", true},
      {"mailto:a@b.c", true},
      {"tel:+8610", true},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"ftp://x", false},
      {"https://a b", false},
      {"https://a\nb", false},
      {" https://a", false},
      {"", false},
      {"httpsx://a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(may_open_with_system(c.address), c.allowed) << c.address;
}

TEST(Accelerator, ProgramTextToGtkForm) {
  // Modifiers ignore case and "cmd" equals "Super", but the key keeps its case: A and a stay
  // different.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Super+Shift+A", "<Super><Shift>A"},
      {"cmd+shift+a", "<Super><Shift>a"},
      {"Ctrl+Alt+F5", "<Control><Alt>F5"},
      {"Hyper+A", "unknown modifier \"Hyper\" in shortcut Hyper+A"},
      {"Shift+Shift+A", "repeated modifier in shortcut Shift+Shift+A"},
      {"Super+Shift+", "no key in shortcut Super+Shift+"},
      {"A", "shortcut A has no modifier"},
  };
  for (const auto& c : cases) {
    auto r = gtk_accelerator(c.text);
    EXPECT_EQ(r ? *r : r.error(), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace pelkin
