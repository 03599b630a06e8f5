/*
 * Looks up keys in a command's arguments and words the errors for missing or badly typed ones.
 */
#include "command_args.h"

namespace pelkin {

const Json* CommandArgs::find(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(std::string(key));
  // Points into args_, so it is valid only while this object lives. Null means the key is missing;
  // a JSON null gives a real pointer.
  return it == args_.end() ? nullptr : &*it;
}

Error CommandArgs::missing(std::string_view key) const {
  return fail("command " + command_ + " missing required key " + std::string(key));
}

Error CommandArgs::invalid(std::string_view key, const std::string& cause) const {
  return fail("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + cause);
}

Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::optional<std::string>{};
  auto r = decode_value<std::string>(*v);
  // Only a value that is present and not null can fail here, for instance a number where text is
  // expected.
  if (!r) return invalid(key, r.error());
  return std::optional<std::string>{std::move(*r)};
}

Result<Json> CommandArgs::value(std::string_view key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  return *v;
}

}  // namespace pelkin
