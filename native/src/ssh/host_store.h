#pragma once
// The saved-host list and its file, ssh_hosts.json. Not locked itself: the
// manager's hosts lock guards every use.
#include <filesystem>
#include <string>
#include <vector>

#include "host.h"

namespace pelkin::ssh {

class HostStore {
 public:
  // Reads the file once; a missing or unreadable file gives an empty list.
  // Every password read is dropped.
  static HostStore load(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }
  const std::vector<SshHost>& hosts() const { return hosts_; }

  // Replaces the first host with the same id, or appends; then writes the file.
  void save(SshHost host);
  // Removes every host with this id; then writes the file.
  void remove(const std::string& id);

 private:
  HostStore(std::filesystem::path file, std::vector<SshHost> hosts, bool unreadable)
      : file_(std::move(file)), hosts_(std::move(hosts)), unreadable_(unreadable) {}
  // Best effort: a failed write leaves the list in memory as it is. A file that
  // could not be read is moved aside first, so its hosts are not lost.
  void write();

  std::filesystem::path file_;
  std::vector<SshHost> hosts_;
  bool unreadable_;
};

// The saved hosts a host file holds, or the reason it holds none.
Result<std::vector<SshHost>> parse_hosts_file(const std::string& text);

}  // namespace pelkin::ssh
