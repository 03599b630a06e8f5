#include "remote_exec.h"

#include <libssh/callbacks.h>

#include <algorithm>
#include <future>
#include <memory>
#include <utility>

#include "utf8_text.h"

namespace pelkin::ssh {

const char* const output_cut_note = "[输出超过 8 MiB，已截断]";
const char* const not_connected_text = "未连接到该主机";

namespace {

constexpr const char* lost_text = "连接已断开";
constexpr const char* timed_out_text = "等待服务器响应超时";
constexpr const char* open_failed = "打开通道失败: ";
constexpr const char* exec_failed = "执行命令失败: ";

// What the channel's callbacks gather; touched only under the session lock.
struct Collected {
  std::string bytes;
  std::size_t cap = 0;
  bool cut = false;
  bool exited = false;  // exit status seen
  bool ended = false;   // end of data or channel close seen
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
void on_exit_status(ssh_session, ssh_channel, int, void* user) { static_cast<Collected*>(user)->exited = true; }
void on_end(ssh_session, ssh_channel, void* user) { static_cast<Collected*>(user)->ended = true; }

std::optional<SteadyTime> earlier(std::optional<SteadyTime> a, SteadyTime b) { return a ? std::min(*a, b) : b; }

// One command on its channel, from the channel's opening to the command's end.
class CommandJob final : public Session::Job {
 public:
  CommandJob(std::string command, const ExecLimits& limits, ExecDone done)
      : command_(std::move(command)),
        limits_(limits),
        done_(std::move(done)),
        step_by_(earlier(limits.deadline, std::chrono::steady_clock::now() + limits.request)) {
    collected_.cap = limits.output_cap;
    callbacks_.userdata = &collected_;
    callbacks_.channel_data_function = on_data;
    callbacks_.channel_exit_status_function = on_exit_status;
    callbacks_.channel_eof_function = on_end;
    callbacks_.channel_close_function = on_end;
    ssh_callbacks_init(&callbacks_);
  }

  bool advance(ssh_session s, OpeningChannels& opening, SteadyTime now) override {
    if (stage_ == Stage::opening) {
      if (!channel_ && !(channel_ = ssh_channel_new(s))) return over(fail(open_failed + std::string(ssh_get_error(s))));
      int rc = ssh_channel_open_session(channel_);
      if (rc == SSH_AGAIN) {
        if (now < *step_by_) return false;
        opening.keep(std::exchange(channel_, nullptr));
        return over(fail(open_failed + std::string(timed_out_text)));
      }
      if (rc != SSH_OK) return over(fail(open_failed + std::string(ssh_get_error(s))));
      ssh_set_channel_callbacks(channel_, &callbacks_);
      stage_ = Stage::requesting;
      step_by_ = earlier(limits_.deadline, now + limits_.request);
    }
    if (stage_ == Stage::requesting) {
      int rc = ssh_channel_request_exec(channel_, command_.c_str());
      if (rc == SSH_AGAIN) return now >= *step_by_ && over(fail(exec_failed + std::string(timed_out_text)));
      if (rc != SSH_OK) return over(fail(exec_failed + std::string(ssh_get_error(s))));
      stage_ = Stage::running;
      step_by_ = limits_.deadline;
    }
    if (collected_.ended || collected_.cut) return over(output());
    if (collected_.exited && drained_ != collected_.bytes.size()) {
      // The server reports the exit as soon as the command ends, ahead of the output its
      // window still holds back: that follows up to the end of data, each chunk within
      // the request bound of the one before.
      drained_ = collected_.bytes.size();
      step_by_ = earlier(limits_.deadline, now + limits_.request);
    }
    return step_by_ && now >= *step_by_ && over(collected_.exited ? output() : fail(timed_out_text));
  }

  void end(bool lost) override {
    // The session's disconnect frees a channel the server has not answered yet.
    if (stage_ == Stage::opening) channel_ = nullptr;
    // What came before a dropped connection is not the command's output.
    if (stage_ == Stage::running && !lost) {
      over(output());
    } else {
      over(fail((stage_ == Stage::opening ? open_failed : exec_failed) + std::string(lost_text)));
    }
  }

  std::optional<SteadyTime> due() const override { return step_by_; }

  void finish() override { done_(std::move(*result_)); }

 private:
  enum class Stage { opening, requesting, running };

  Result<std::string> output() const {
    std::string text(trim_white_space(decode_utf8_lossy(collected_.bytes)));
    if (collected_.cut) text += "\n" + std::string(output_cut_note);
    return text;
  }

  // Keeps the result and lets go of the channel: freed, which closes it only if
  // the server opened it (a refused one has nothing to close); the job is over.
  bool over(Result<std::string> result) {
    result_.emplace(std::move(result));
    if (channel_) {
      ssh_remove_channel_callbacks(channel_, &callbacks_);
      ssh_channel_free(std::exchange(channel_, nullptr));
    }
    return true;
  }

  std::string command_;
  ExecLimits limits_;
  ExecDone done_;
  Stage stage_ = Stage::opening;
  std::optional<SteadyTime> step_by_;  // the deadline of the present stage
  // Once the exit status came: the bytes held when the bound on the rest of the output was last set.
  std::optional<std::size_t> drained_;
  ssh_channel channel_ = nullptr;
  Collected collected_;
  ssh_channel_callbacks_struct callbacks_{};
  std::optional<Result<std::string>> result_;
};

}  // namespace

void start_exec(SshManager& manager, const std::string& host_id, const std::string& command, const ExecLimits& limits,
                ExecDone done) {
  auto session = manager.session(host_id);
  if (!session) return done(fail(not_connected_text));
  session->start(std::make_unique<CommandJob>(command, limits, std::move(done)));
}

Result<std::string> exec_command(SshManager& manager, const std::string& host_id, const std::string& command,
                                 const ExecLimits& limits) {
  auto result = std::make_shared<std::promise<Result<std::string>>>();
  auto future = result->get_future();
  start_exec(manager, host_id, command, limits, [result](Result<std::string> r) { result->set_value(std::move(r)); });
  return future.get();
}

}  // namespace pelkin::ssh
