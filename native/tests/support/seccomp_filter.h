#pragma once
// Seccomp filters for tests that need a system call to fail as it does at a
// limit of the system's. A filter holds for the thread that installs it and for
// the threads and programs it starts afterwards, and goes with them.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#include <vector>

namespace pelkin::testing::seccomp {

#if defined(__x86_64__)
inline constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif

inline sock_filter load(std::size_t offset) {
  return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offset));
}
inline sock_filter answer(unsigned action) { return BPF_STMT(BPF_RET | BPF_K, action); }
inline sock_filter fail_with(int error) { return answer(SECCOMP_RET_ERRNO | static_cast<unsigned>(error)); }
// The next instruction when the loaded word is `value`, else the one after it.
inline sock_filter when(long value) { return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(value), 0, 1); }

// Installs `checks`, which start with the call's number loaded and may answer
// it; a call they let through is allowed. False when the kernel refused.
inline bool install(const std::vector<sock_filter>& checks) {
  std::vector<sock_filter> filter = {
      load(offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      answer(SECCOMP_RET_KILL_PROCESS),
      load(offsetof(seccomp_data, nr)),
  };
  filter.insert(filter.end(), checks.begin(), checks.end());
  filter.push_back(answer(SECCOMP_RET_ALLOW));
  sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// This thread's calls `nr` (and those of what it starts) fail with `error`.
inline bool refuse(long nr, int error) { return install({when(nr), fail_with(error)}); }

}  // namespace pelkin::testing::seccomp
