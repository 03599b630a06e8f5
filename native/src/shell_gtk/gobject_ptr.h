/*
 * Holds one GObject reference and drops it on destruction. The constructor takes over a reference
 * the caller owns, while `ref` and copying add one. Assignment takes its argument by value and
 * swaps, so the old reference goes with the parameter and self-assignment works.
 */
#pragma once
// Owns one reference of a GObject.
#include <glib-object.h>

#include <utility>

namespace pelkin {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  explicit GObjectPtr(T* adopted) : ptr_(adopted) {}
  static GObjectPtr ref(T* borrowed) { return GObjectPtr(borrowed ? static_cast<T*>(g_object_ref(borrowed)) : nullptr); }
  GObjectPtr(const GObjectPtr& o) : ptr_(o.ptr_ ? static_cast<T*>(g_object_ref(o.ptr_)) : nullptr) {}
  GObjectPtr(GObjectPtr&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr o) noexcept {
    std::swap(ptr_, o.ptr_);
    return *this;
  }
  ~GObjectPtr() {
    if (ptr_) g_object_unref(ptr_);
  }
  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  T* ptr_ = nullptr;
};

}  // namespace pelkin
