#pragma once
// Errors are values: a failing step returns the user-facing text that explains it.
#include <string>
#include <utility>
#include <variant>

namespace pelkin {

struct Error {
  std::string text;
};

inline Error fail(std::string text) { return Error{std::move(text)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  explicit operator bool() const { return state_.index() == 0; }
  bool ok() const { return state_.index() == 0; }

  T& operator*() & { return std::get<0>(state_); }
  const T& operator*() const& { return std::get<0>(state_); }
  T&& operator*() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  const std::string& error() const { return std::get<1>(state_).text; }
  Error take_error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Error> state_;
};

// A step with nothing to hand back.
struct Done {};
using Status = Result<Done>;
inline Status done() { return Done{}; }

// TRY(expr) evaluates a Result: on success it yields the value, moved out; on
// failure it returns the error from the enclosing function, whatever Result
// type that returns. It is a statement expression, a GNU extension g++ and
// clang accept.
#define TRY(...)                                                              \
  ({                                                                          \
    auto pelkin_try_result = (__VA_ARGS__);                                   \
    if (!pelkin_try_result) return std::move(pelkin_try_result).take_error(); \
    *std::move(pelkin_try_result);                                            \
  })

}  // namespace pelkin
