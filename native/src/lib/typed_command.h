#pragma once
// Builds a command table entry from a plain function and the page's keys for
// its arguments. Parameters the page does not send are supplied from the call:
// `App&` the application, any other non-const reference a registered state
// object, `Reply` the responder of a deferred command. Every other parameter is
// read from the next key, by its type: std::string text, double number,
// std::optional<std::string> optional text, Json any value, and a record type
// (T::from_json) a record; the first failure is the answer.
#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "dispatcher.h"

namespace pelkin {

namespace typed_command {

template <class P>
constexpr bool supplied = (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>) ||
                          std::is_same_v<std::decay_t<P>, App> || std::is_same_v<std::decay_t<P>, Reply>;

template <class P>
using Slot = std::conditional_t<supplied<P>, std::monostate, std::optional<std::decay_t<P>>>;

template <class... P>
constexpr std::size_t page_keys = (std::size_t(!supplied<P>) + ... + 0);

// Position of each parameter's key among the page's keys.
template <class... P>
constexpr std::array<std::size_t, sizeof...(P)> key_positions() {
  std::array<std::size_t, sizeof...(P)> at{};
  std::size_t next = 0, i = 0;
  ((at[i++] = supplied<P> ? 0 : next++), ...);
  return at;
}

template <class T>
Result<T> decode(const CommandArgs& args, std::string_view key) {
  if constexpr (std::is_same_v<T, std::string>) {
    return args.text(key);
  } else if constexpr (std::is_same_v<T, double>) {
    return args.number(key);
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    return args.optional_text(key);
  } else if constexpr (std::is_same_v<T, Json>) {
    return args.value(key);
  } else {
    return args.record<T>(key);
  }
}

template <class... P>
struct Call {
  using Slots = std::tuple<Slot<P>...>;
  static constexpr auto positions = key_positions<P...>();

  template <std::size_t... I>
  static std::optional<Error> read(Slots& slots, const CommandArgs& args,
                                   const std::array<std::string_view, page_keys<P...>>& keys,
                                   std::index_sequence<I...>) {
    std::optional<Error> error;
    (
        [&] {
          using T = std::tuple_element_t<I, std::tuple<P...>>;
          if constexpr (!supplied<T>) {
            auto value = decode<std::decay_t<T>>(args, keys[positions[I]]);
            if (!value) {
              error = std::move(value).take_error();
              return false;
            }
            std::get<I>(slots).emplace(std::move(*value));
          }
          return true;
        }() &&
        ...);
    return error;
  }

  template <class T, std::size_t I>
  static decltype(auto) pass(App& app, const Reply* reply, Slots& slots) {
    if constexpr (std::is_same_v<std::decay_t<T>, Reply>) {
      return Reply(*reply);
    } else if constexpr (std::is_same_v<std::decay_t<T>, App>) {
      return static_cast<App&>(app);
    } else if constexpr (supplied<T>) {
      return static_cast<T>(app.states.get<std::remove_reference_t<T>>());
    } else {
      return std::move(*std::get<I>(slots));
    }
  }

  template <class R, std::size_t... I>
  static R invoke(R (*fn)(P...), App& app, const Reply* reply, Slots& slots, std::index_sequence<I...>) {
    return fn(pass<P, I>(app, reply, slots)...);
  }
};

}  // namespace typed_command

// A command that answers with its outcome, on the main thread or as a task.
template <class... P, class... Keys>
Command command(std::string_view name, RunOn run, Outcome (*fn)(P...), Keys... keys) {
  using Call = typed_command::Call<P...>;
  static_assert(sizeof...(Keys) == typed_command::page_keys<P...>, "one key per argument the page sends");
  std::array<std::string_view, sizeof...(Keys)> names{keys...};
  return Command{name, run, [fn, names](App& app, const Invocation& call) -> Outcome {
                   typename Call::Slots slots;
                   if (auto error = Call::read(slots, call.args, names, std::index_sequence_for<P...>{}))
                     return std::move(*error);
                   return Call::invoke(fn, app, nullptr, slots, std::index_sequence_for<P...>{});
                 }};
}

// A deferred command: started as a task, it answers through its Reply parameter.
template <class... P, class... Keys>
Command command(std::string_view name, void (*fn)(P...), Keys... keys) {
  using Call = typed_command::Call<P...>;
  static_assert(sizeof...(Keys) == typed_command::page_keys<P...>, "one key per argument the page sends");
  static_assert((std::is_same_v<std::decay_t<P>, Reply> || ...), "a deferred command answers through a Reply");
  std::array<std::string_view, sizeof...(Keys)> names{keys...};
  return Command{name, RunOn::deferred, nullptr, [fn, names](App& app, const Invocation& call, Reply reply) {
                   typename Call::Slots slots;
                   if (auto error = Call::read(slots, call.args, names, std::index_sequence_for<P...>{}))
                     return reply(std::move(*error));
                   Call::invoke(fn, app, &reply, slots, std::index_sequence_for<P...>{});
                 }};
}

}  // namespace pelkin
