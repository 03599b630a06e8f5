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
  // Every password read is dropped. Temporary files that a write interrupted
  // by the program's end left beside it are removed.
  static HostStore load(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }
  const std::vector<SshHost>& hosts() const { return hosts_; }

  // Replaces the first host with the same id, or appends; then writes the file.
  // A host with an oversized field or an unusable address is refused; a write
  // that fails leaves the list as the file holds it, and the error names the
  // file and the cause.
  Status save(SshHost host);
  // Removes every host with this id; then writes the file, as save does.
  Status remove(const std::string& id);

 private:
  HostStore(std::filesystem::path file, std::vector<SshHost> hosts, bool unreadable)
      : file_(std::move(file)), hosts_(std::move(hosts)), unreadable_(unreadable) {}
  // Writes `hosts` and makes it the list only once it is on disk. A file that
  // could not be read is moved aside first, so its hosts are not lost.
  Status write(std::vector<SshHost> hosts);

  std::filesystem::path file_;
  std::vector<SshHost> hosts_;
  bool unreadable_;
};

// Why a host may not be saved: a field longer than the store keeps, so the
// file can never outgrow what load reads back.
Status check_field_sizes(const SshHost& host);

// The saved hosts a host file holds, or the reason it holds none.
Result<std::vector<SshHost>> parse_hosts_file(const std::string& text);

}  // namespace pelkin::ssh
