#pragma once
// Where a window may go: the program's own pages (and what they make: blobs,
// data addresses, empty frames) stay in it, web, mail and telephone addresses
// open outside, through the desktop, and nothing else loads.
#include <string_view>

namespace pelkin {

inline constexpr std::string_view kOwnOrigin = "pelkin://app.invalid";

// A page of the program's own origin (the address as the web view writes it).
bool is_own_page(std::string_view uri);

enum class NavigationChoice { stay, open_outside, refuse };

NavigationChoice choose_navigation(std::string_view uri);

}  // namespace pelkin
