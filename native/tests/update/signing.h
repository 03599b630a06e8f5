#pragma once
// Test keys and packages, made at test time: key pairs and signatures by
// Debian's minisign, tar.gz packages written with libarchive (so entries that
// tar itself would refuse to write can be made too).
#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pelkin::testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& path, const std::string& data) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating zero
  return out;
}

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

struct TestKey {
  fs::path pub, sec;
  std::string setting;  // Base64 of the public-key file, as the build setting holds it
};

inline TestKey make_key(const fs::path& dir) {
  fs::create_directories(dir);
  TestKey key{dir / "key.pub", dir / "key.sec", ""};
  std::string cmd = "minisign -G -W -f -p " + quoted(key.pub) + " -s " + quoted(key.sec) + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("minisign -G failed");
  key.setting = base64(read_file(key.pub));
  return key;
}

// The Base64 text of the minisign signature of `data` saved as `file_name`.
inline std::string sign(const TestKey& key, const std::string& data, const fs::path& file, bool legacy = false) {
  write_file(file, data);
  std::string cmd = "minisign -S -s " + quoted(key.sec) + " -m " + quoted(file) + (legacy ? " -l" : "") + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("minisign -S failed");
  return base64(read_file(file.string() + ".minisig"));
}

struct Entry {
  enum Kind { file, dir, symlink, hardlink } kind;
  std::string name;
  std::string content;  // file data, or a link's target
  int mode = 0644;
};

inline std::string make_package(const std::vector<Entry>& entries) {
  std::vector<char> buffer(64 << 20);
  size_t used = 0;
  archive* a = archive_write_new();
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open_memory(a, buffer.data(), buffer.size(), &used);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
      case Entry::file:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case Entry::dir:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case Entry::symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case Entry::hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
    }
    archive_write_header(a, entry);
    if (e.kind == Entry::file) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buffer.data(), used);
}

// An install folder's worth of entries for `version`: the program (a script
// that prints its version) and the marker.
inline std::vector<Entry> release_entries(const std::string& version) {
  return {{Entry::file, "./pelkin", "#!/bin/sh\necho " + version + "\n", 0755},
          {Entry::file, "./.pelkin-install", "Pelkin install folder\n"},
          {Entry::dir, "./data", "", 0755},
          {Entry::file, "./data/notes.txt", "release " + version + "\n"}};
}

}  // namespace pelkin::testing
