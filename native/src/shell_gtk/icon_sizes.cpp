#include "icon_sizes.h"

#include <map>

#include "gobject_ptr.h"

namespace pelkin {

GdkPixbuf* icon_at(const WindowIcon& icon, int size) {
  static std::map<int, GObjectPtr<GdkPixbuf>> scaled;  // by size; the compiled one under its own
  if (icon.rgba.empty() || size <= 0) return nullptr;
  if (auto it = scaled.find(size); it != scaled.end()) return it->second.get();
  if (size >= icon.width) {
    // Refers to the read-only pixels; nothing is copied.
    GdkPixbuf* full = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                               icon.height, icon.width * 4, nullptr, nullptr);
    return scaled.emplace(size, GObjectPtr<GdkPixbuf>(full)).first->second.get();
  }
  // Each size is scaled from the next larger of the halvings of the source, so the
  // source itself is read once, for the first halving.
  int from = icon.width;
  while (from / 2 > size) from /= 2;
  GdkPixbuf* made = gdk_pixbuf_scale_simple(icon_at(icon, from), size, size, GDK_INTERP_BILINEAR);
  return scaled.emplace(size, GObjectPtr<GdkPixbuf>(made)).first->second.get();
}

}  // namespace pelkin
