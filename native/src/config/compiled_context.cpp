#include "compiled_context.h"

#include <charconv>
#include <tuple>

#include "../lib/fatal.h"
#include "build_settings.h"
#include "window_icon.h"

namespace pelkin {

namespace {

std::vector<WindowSpec> window_list() {
  WindowSpec login;
  login.label = "login";
  login.url = "index.html";
  login.title = "Pelkin Login";
  login.width = 420, login.height = 600;
  login.min_width = 420, login.min_height = 600;
  login.max_width = 420, login.max_height = 600;
  login.resizable = false;
  login.center = true;
  login.decorations = false;
  login.always_on_top = true;
  login.visible = true;

  WindowSpec main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Pelkin";
  main.width = 1280, main.height = 800;
  main.min_width = 900, main.min_height = 600;
  main.resizable = true;
  main.center = true;
  main.decorations = false;
  main.visible = false;
  return {login, main};
}

std::string update_endpoint(const char* host) {
  return std::string("http://") + host + ":3005/api/update/check/{{target}}/{{arch}}/{{current_version}}";
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
  SemVer v;
  auto bad = [&] { return fail("invalid semantic version: " + std::string(text)); };
  if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    if (v.pre.empty()) return bad();
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto end = text.find('.');
    auto piece = text.substr(0, end);
    if (piece.empty() || (piece.size() > 1 && piece[0] == '0')) return bad();
    auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), *parts[i]);
    if (ec != std::errc() || ptr != piece.data() + piece.size()) return bad();
    if ((i < 2) != (end != std::string_view::npos)) return bad();
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return v;
}

std::strong_ordering SemVer::operator<=>(const SemVer& o) const {
  if (auto c = std::tie(major, minor, patch) <=> std::tie(o.major, o.minor, o.patch); c != 0) return c;
  if (pre.empty() || o.pre.empty()) return pre.empty() <=> o.pre.empty();
  auto split = [](const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t dot; (dot = s.find('.', start)) != std::string::npos; start = dot + 1) parts.push_back(s.substr(start, dot - start));
    parts.push_back(s.substr(start));
    return parts;
  };
  auto numeric = [](const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; };
  auto a = split(pre), b = split(o.pre);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    bool na = numeric(a[i]), nb = numeric(b[i]);
    if (na && nb) {
      if (auto c = std::stoull(a[i]) <=> std::stoull(b[i]); c != 0) return c;
    } else if (na != nb) {
      return na ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = a[i].compare(b[i]) <=> 0; c != 0) {
      return c;
    }
  }
  return a.size() <=> b.size();
}

CompiledContext build_context(const AssetStore& assets) {
  CompiledContext ctx;
  auto& c = ctx.config;
  c.windows = window_list();
  c.dev_url = "http://localhost:5173/";
  c.plugins = Json{
      {"global-shortcut", {{"active", true}}},
      {"updater",
       {{"active", true},
        {"endpoints", {update_endpoint(PELKIN_UPDATE_HOST_LOCAL), update_endpoint(PELKIN_UPDATE_HOST_PUBLIC)}},
        {"pubkey", PELKIN_UPDATE_PUBKEY},
        {"windows", {{"installMode", "passive"}}}}}};
  c.product_name = "Pelkin";
  c.version = "0.4.0";
  c.identifier = PELKIN_IDENTIFIER;
  c.platform = PELKIN_PLATFORM;

  auto version = parse_semver(c.version);
  if (!version) fatal(version.error());
  ctx.package = {"Pelkin", *version, "", "Pelkin AI Desktop Application", "pelkin-desktop"};
  ctx.icon = {kWindowIconSize, kWindowIconSize, window_icon_rgba()};
  ctx.permissions = build_permission_table();
  ctx.assets = &assets;
  return ctx;
}

}  // namespace pelkin
