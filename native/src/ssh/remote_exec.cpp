#include "remote_exec.h"

#include <libssh/callbacks.h>

#include <algorithm>

namespace pelkin::ssh {

const char* const output_cut_note = "[输出超过 8 MiB，已截断]";
const char* const not_connected_text = "未连接到该主机";

namespace {

constexpr const char* lost_text = "连接已断开";
constexpr const char* timed_out_text = "等待服务器响应超时";

// What the channel's callbacks gather; touched only under the session lock.
struct Collected {
  std::string bytes;
  std::size_t cap = 0;
  bool cut = false;
  bool ended = false;  // exit status or channel close seen
};

int on_data(ssh_session, ssh_channel, void* data, std::uint32_t len, int, void* user) {
  auto& c = *static_cast<Collected*>(user);
  if (!c.cut) {
    std::size_t room = c.cap - c.bytes.size();
    c.bytes.append(static_cast<const char*>(data), std::min<std::size_t>(len, room));
    c.cut = len > room;
  }
  return static_cast<int>(len);
}
void on_exit_status(ssh_session, ssh_channel, int, void* user) { static_cast<Collected*>(user)->ended = true; }
void on_close(ssh_session, ssh_channel, void* user) { static_cast<Collected*>(user)->ended = true; }

// The channel of one command, released on every path; after a session close
// libssh has already freed it.
class Channel {
 public:
  explicit Channel(Session& session) : session_(session) {}
  ~Channel() {
    session_.with_lock([&](ssh_session) {
      if (!channel_) return;
      if (callbacks_) ssh_remove_channel_callbacks(channel_, callbacks_);
      ssh_channel_close(channel_);
      ssh_channel_free(channel_);
    });
  }
  ssh_channel& get() { return channel_; }
  void listen(ssh_channel_callbacks callbacks) {
    callbacks_ = callbacks;
    ssh_set_channel_callbacks(channel_, callbacks_);
  }

 private:
  Session& session_;
  ssh_channel channel_ = nullptr;
  ssh_channel_callbacks callbacks_ = nullptr;
};

std::string wait_failure(Session::Wait w, const std::string& libssh_error) {
  if (w == Session::Wait::closed || w == Session::Wait::lost) return lost_text;
  if (w == Session::Wait::timed_out) return timed_out_text;
  return libssh_error;
}

std::optional<SteadyTime> earlier(std::optional<SteadyTime> a, SteadyTime b) { return a ? std::min(*a, b) : b; }

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point starting at `i` of valid UTF-8 and its length.
std::pair<char32_t, std::size_t> code_point_at(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (std::size_t k = 1; k < len && i + k < s.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {c, len};
}

}  // namespace

std::string decode_utf8_lossy(std::string_view s) {
  static constexpr const char replacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
      len = 2;
    else if (b == 0xE0)
      len = 3, lo = 0xA0;
    else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
      len = 3;
    else if (b == 0xED)
      len = 3, hi = 0x9F;
    else if (b == 0xF0)
      len = 4, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3)
      len = 4;
    else if (b == 0xF4)
      len = 4, hi = 0x8F;
    std::size_t j = i + 1;
    for (std::size_t k = 1; k < len && j < s.size(); ++k, ++j) {
      auto c = static_cast<unsigned char>(s[j]);
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) break;
    }
    if (len != 0 && j - i == len)
      out.append(s.substr(i, len));
    else
      out += replacement;
    i = j;
  }
  return out;
}

std::string_view trim_white_space(std::string_view s) {
  while (!s.empty()) {
    auto [c, len] = code_point_at(s, 0);
    if (!is_white_space(c)) break;
    s.remove_prefix(std::min(len, s.size()));
  }
  while (!s.empty()) {
    std::size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (!is_white_space(code_point_at(s, start).first)) break;
    s.remove_suffix(s.size() - start);
  }
  return s;
}

Result<std::string> run_command(Session& session, const std::string& command, const ExecLimits& limits) {
  Collected collected;
  collected.cap = limits.output_cap;
  ssh_channel_callbacks_struct callbacks{};
  callbacks.userdata = &collected;
  callbacks.channel_data_function = on_data;
  callbacks.channel_exit_status_function = on_exit_status;
  callbacks.channel_close_function = on_close;
  ssh_callbacks_init(&callbacks);

  Channel channel(session);
  std::string error;
  auto step = [&](auto call) {
    return [&, call](ssh_session s) {
      int rc = call(s);
      if (rc == SSH_AGAIN) return false;
      if (rc != SSH_OK) error = ssh_get_error(s);
      return true;
    };
  };

  auto open_by = earlier(limits.deadline, std::chrono::steady_clock::now() + limits.request);
  auto w = session.wait_until(step([&](ssh_session s) {
                                if (!channel.get() && !(channel.get() = ssh_channel_new(s))) return SSH_ERROR;
                                return ssh_channel_open_session(channel.get());
                              }),
                              open_by);
  if (w != Session::Wait::ready || !error.empty()) return fail("打开通道失败: " + wait_failure(w, error));

  session.with_lock([&](ssh_session) { channel.listen(&callbacks); });
  auto reply_by = earlier(limits.deadline, std::chrono::steady_clock::now() + limits.request);
  w = session.wait_until(step([&](ssh_session) { return ssh_channel_request_exec(channel.get(), command.c_str()); }),
                         reply_by);
  if (w != Session::Wait::ready || !error.empty()) return fail("执行命令失败: " + wait_failure(w, error));

  w = session.wait_until([&](ssh_session) { return collected.ended || collected.cut; }, limits.deadline);
  if (w == Session::Wait::timed_out) return fail(timed_out_text);
  // What came before a dropped connection is not the command's output.
  if (w == Session::Wait::lost) return fail("执行命令失败: " + std::string(lost_text));

  std::string text(trim_white_space(decode_utf8_lossy(collected.bytes)));
  if (collected.cut) text += "\n" + std::string(output_cut_note);
  return text;
}

Result<std::string> exec_command(SshManager& manager, const std::string& host_id, const std::string& command,
                                 const ExecLimits& limits) {
  auto session = manager.session(host_id);
  if (!session) return fail(not_connected_text);
  auto output = run_command(*session, command, limits);
  manager.drop_if_lost(host_id, session);
  return output;
}

}  // namespace pelkin::ssh
