/*
 * One table fixes what happens to each address the window is asked to go to: it stays in the
 * window, is handed to another program, or is refused. Anything that fits neither of the first two
 * groups must come out as refuse.
 */
#include <gtest/gtest.h>

#include "lib/shell/navigation.h"

namespace pelkin {
namespace {

TEST(Navigation, OwnPagesAndWhatTheyMakeStayWebAndMailOpenOutsideTheRestIsRefused) {
  using enum NavigationChoice;
  struct Case {
    const char* uri;
    NavigationChoice choice;
  } cases[] = {
      {"pelkin://app.invalid/", stay},
      {"pelkin://app.invalid/index.html?x=1#top", stay},
      {"pelkin://app.invalid", stay},
      {"pelkin://app.invalid.example.com/", refuse},
      {"pelkin://app.invalid:8080/", refuse},
      {"pelkin://app.invalid@127.0.0.1/", refuse},
      {"pelkin://other/", refuse},
      {"http://127.0.0.1:8080/page", open_outside},
      {"HTTPS://example.com", open_outside},
      {"mailto:a@b.c", open_outside},
      {"tel:+8610", open_outside},
      {"https://a b", refuse},  // nothing with blanks goes to another program
      {"file:///etc/passwd", refuse},
      {"about:blank", stay},
      {"about:srcdoc", stay},
      {"blob:pelkin://app.invalid/6f1c", stay},
      {"data:image/png;base64,AAAA", stay},
      {"blob:http://127.0.0.1/6f1c", refuse},
      {"about:config", refuse},
      {"javascript:alert(1)", refuse},
      {"", refuse},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_navigation(c.uri), c.choice) << c.uri;
}

}  // namespace
}  // namespace pelkin
