#pragma once
// The 1024 by 1024 RGBA window and tray icon, kept in read-only data.
#include <cstdint>
#include <span>

namespace pelkin {

inline constexpr int kWindowIconSize = 1024;
std::span<const std::uint8_t> window_icon_rgba();

}  // namespace pelkin
