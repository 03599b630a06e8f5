#include "navigation.h"

#include "open_scope.h"

namespace pelkin {

bool is_own_page(std::string_view uri) {
  if (!uri.starts_with(kOwnOrigin)) return false;
  // The host must end there: not "app.invalid.example", "app.invalid:8080" or "app.invalid@host".
  auto rest = uri.substr(kOwnOrigin.size());
  return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

NavigationChoice choose_navigation(std::string_view uri) {
  // Frames and downloads of what the page itself made: empty frames and its own blobs (both of
  // its origin) and data addresses. None of them gets the bridge, which only own pages get.
  bool made_by_page = uri == "about:blank" || uri == "about:srcdoc" || uri.starts_with("data:") ||
                      (uri.starts_with("blob:") && is_own_page(uri.substr(5)));
  if (is_own_page(uri) || made_by_page) return NavigationChoice::stay;
  if (may_open_with_system(uri)) return NavigationChoice::open_outside;
  return NavigationChoice::refuse;
}

}  // namespace pelkin
