#include "window_icon.h"

// The raw pixels are generated at build time and included as they are.
asm(R"(
  .section .rodata
  .balign 16
  .global pelkin_window_icon_start
pelkin_window_icon_start:
  .incbin ")" PELKIN_WINDOW_ICON_RGBA R"("
  .global pelkin_window_icon_end
pelkin_window_icon_end:
  .previous
)");

extern "C" const std::uint8_t pelkin_window_icon_start[];
extern "C" const std::uint8_t pelkin_window_icon_end[];

namespace pelkin {

std::span<const std::uint8_t> window_icon_rgba() {
  return {pelkin_window_icon_start, static_cast<std::size_t>(pelkin_window_icon_end - pelkin_window_icon_start)};
}

}  // namespace pelkin
