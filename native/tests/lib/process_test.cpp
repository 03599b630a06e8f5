// Starting child processes: the descriptors a child is handed and no others,
// a program that cannot run reported as the start's error (with nothing left
// behind), a detached child that belongs to no one here, and the environment
// made for a program.
#include "lib/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lib/fd_io.h"
#include "lib/unique_fd.h"

namespace pelkin {
namespace {

namespace fs = std::filesystem;

struct Pipe {
  UniqueFd read, write;
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read = UniqueFd(ends[0]);
    write = UniqueFd(ends[1]);
  }
};

TEST(StartProcess, ReportsAProgramThatCannotRun) {
  fs::path dir = fs::temp_directory_path() / ("pelkin-process-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "plain") << "not a program\n";
  const std::pair<fs::path, const char*> cases[] = {
      {dir / "absent", "No such file or directory"},
      {dir / "plain", "Permission denied"},
      {dir, "Permission denied"},
  };
  for (const auto& [program, error] : cases) {
    ProcessSpec spec;
    spec.argv = {program.string()};
    spec.own_group = true;
    auto started = start_process(spec);
    ASSERT_FALSE(started) << program;
    EXPECT_EQ(started.error(), error) << program;
  }
  int status = 0;
  EXPECT_LE(reap_any_ended(status), 0) << "each failed child is reaped already";
  fs::remove_all(dir);
}

// The child's descriptors are exactly the ones given, in their slots, whatever
// numbers they had here: a descriptor of this process that is not marked to
// close on exec stays out of the child too.
TEST(StartProcess, HandsTheChildExactlyItsDescriptors) {
  Pipe out;
  UniqueFd leaked(::open("/dev/null", O_RDONLY));  // no O_CLOEXEC
  UniqueFd extra(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
  ProcessSpec spec;
  spec.fds = {-1, out.write.get(), -1, extra.get()};
  spec.instead_of_exec = [](const ChildPlan& plan) {
    ::close(plan.report);
    // Bit n: descriptor n is open.
    unsigned long open = 0;
    for (int fd = 0; fd < 64; ++fd)
      if (::fcntl(fd, F_GETFD) >= 0) open |= 1ul << fd;
    struct stat st {};
    bool is_program = ::fstat(3, &st) == 0 && S_ISREG(st.st_mode);
    (void)write_all(1, std::string_view(reinterpret_cast<const char*>(&open), sizeof open));
    (void)write_all(1, is_program ? "y" : "n");
  };
  auto started = start_process(spec);
  ASSERT_TRUE(started) << started.error();
  out.write = UniqueFd();
  char seen[sizeof(unsigned long) + 1];
  std::size_t got = 0;
  for (ssize_t n; got < sizeof seen && (n = read_some(out.read.get(), seen + got, sizeof seen - got)) > 0;) got += n;
  ASSERT_EQ(got, sizeof seen);
  unsigned long open;
  std::memcpy(&open, seen, sizeof open);
  EXPECT_EQ(open & ~0x7ul, 1ul << 3) << "only 0, 1, 2 and 3: " << std::hex << open;
  EXPECT_EQ(seen[sizeof open], 'y') << "3 is the given file";
  auto status = reap(*started);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(StartProcess, DetachedChildBelongsToNoOne) {
  Pipe out;
  ProcessSpec spec;
  spec.argv = {"/bin/sh", "-c", "sleep 0.2; echo $PPID"};
  spec.fds = {-1, out.write.get()};
  spec.detached = true;
  auto started = start_process(spec);
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(*started, 0);
  out.write = UniqueFd();
  int status = 0;
  EXPECT_LE(reap_any_ended(status), 0) << "the one in the middle is reaped";
  char parent[32] = {};
  ASSERT_GT(read_some(out.read.get(), parent, sizeof parent - 1), 0);
  EXPECT_NE(std::atoi(parent), ::getpid());
}

// Variables given replace this process's and the rest are kept; an exec that
// fails says why in the system's words.
TEST(ExecProgram, RunsWithTheEnvironmentMadeForIt) {
  ::setenv("PELKIN_TEST_KEPT", "kept", 1);
  ::setenv("PELKIN_TEST_SET", "old", 1);
  const auto env = environment_with({"PELKIN_TEST_SET=new"});
  for (const char* name : {"PELKIN_TEST_KEPT", "PELKIN_TEST_SET"}) ::unsetenv(name);
  Pipe out;
  ProcessSpec spec;
  spec.fds = {-1, out.write.get()};
  spec.instead_of_exec = [&env](const ChildPlan& plan) {
    ::close(plan.report);
    (void)write_all(1, exec_program("/nonexistent/program", {"program"}, env).text + "\n");
    (void)exec_program("/usr/bin/env", {"env"}, env);
  };
  auto started = start_process(spec);
  ASSERT_TRUE(started) << started.error();
  out.write = UniqueFd();
  std::string printed;
  char buffer[4096];
  for (ssize_t n; (n = read_some(out.read.get(), buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
  (void)reap(*started);
  std::istringstream lines(printed);
  std::string seen, line;
  for (bool first = true; std::getline(lines, line); first = false)
    if (first || line.starts_with("PELKIN_TEST_")) seen += line + "\n";
  EXPECT_EQ(seen, "No such file or directory\nPELKIN_TEST_KEPT=kept\nPELKIN_TEST_SET=new\n");
}

}  // namespace
}  // namespace pelkin
