#pragma once
// The RGBA window and tray icon, kept in read-only data, drawn at the largest size
// a window or tray asks for: a larger one only cost its pages and their scaling.
#include <cstdint>
#include <span>

namespace pelkin {

inline constexpr int kWindowIconSize = 128;
std::span<const std::uint8_t> window_icon_rgba();

}  // namespace pelkin
