/*
 * Converts a host record to and from JSON, checks its address and produces the text of the host
 * file. A record arrives as an object read by key or as an array read by position, and both forms
 * fill the same fields. Failures come back as error results through TRY.
 */
#include "host.h"

#include "lib/json_decode.h"
#include "utf8_text.h"

namespace pelkin::ssh {

namespace {

// The error text in from_array and its list of reads repeat this number, so all three change
// together.
constexpr std::size_t field_count = 10;

template <class T>
Status read_element(const Json& value, T& out) {
  out = TRY(decode_value<T>(value));
  return done();
}

// Chosen over the plain overload for optional fields: null empties the field, and any other value
// goes through the plain overload, so a wrong type is still an error.
template <class T>
Status read_element(const Json& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return done();
  }
  T v;
  TRY(read_element(value, v));
  out = std::move(v);
  return done();
}

Result<SshHost> from_array(const Json& a) {
  if (a.size() != field_count)
    return fail("invalid length " + std::to_string(a.size()) + ", expected struct SshHost with 10 elements");
  SshHost h;
  // All ten reads run, from left to right, before the loop looks at the first result; with several
  // bad values the error is that of the earliest field.
  for (auto s :
       {read_element(a[0], h.id), read_element(a[1], h.name), read_element(a[2], h.host), read_element(a[3], h.port),
        read_element(a[4], h.username), read_element(a[5], h.auth_type), read_element(a[6], h.password),
        read_element(a[7], h.private_key_path), read_element(a[8], h.group), read_element(a[9], h.color)})
    TRY(s);
  return h;
}

Json optional_json(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

Result<SshHost> SshHost::from_json(const Json& value) {
  if (value.is_array()) return from_array(value);
  SshHost h;
  TRY(RecordReader(value, "SshHost")
          .required("id", h.id)
          .required("name", h.name)
          .required("host", h.host)
          .required("port", h.port)
          .required("username", h.username)
          .required("auth_type", h.auth_type)
          .optional("password", h.password)
          .optional("private_key_path", h.private_key_path)
          .optional("group", h.group)
          .optional("color", h.color)
          .finish());
  return h;
}

Json SshHost::to_json() const {
  return Json{{"id", id},
              {"name", name},
              {"host", host},
              {"port", port},
              {"username", username},
              {"auth_type", auth_type},
              {"password", optional_json(password)},
              {"private_key_path", optional_json(private_key_path)},
              {"group", optional_json(group)},
              {"color", optional_json(color)}};
}

Status check_host_address(std::string_view host) {
  for (std::size_t i = 0; i < host.size();) {
    auto [c, len] = code_point_at(host, i);
    // The last range covers DEL and the C1 controls. For "me@srv" the loop stops at index 2; an
    // empty address has nothing to refuse and passes.
    if (c == '@' || is_white_space(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F))
      return fail("主机地址不能包含 @、空白或控制字符");
    i += len;
  }
  return done();
}

std::string hosts_file_text(const std::vector<SshHost>& hosts) {
  Json list = Json::array();
  for (const auto& h : hosts) {
    Json record = h.to_json();
    record["password"] = nullptr;
    list.push_back(std::move(record));
  }
  // Text outside ASCII is written as it is, and invalid UTF-8 becomes the replacement character,
  // where the library's default would throw.
  return list.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace pelkin::ssh
