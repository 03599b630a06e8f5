/*
 * Checks the report of a fatal failure at three levels: the text alone, the barrier that catches a
 * failure inside this process, and the real program run as a child. Standard error is captured or
 * piped in the last two, since the report goes there.
 */
#include "base/fatal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace pelkin {
namespace {

TEST(PanicReport, Format) {
  // The path is cut to start at "native/", and one without it stays whole. With no message, the
  // colon and line break after the position go too.
  EXPECT_EQ(panic_report("/x/native/src/lib/a.cpp", 12, 5, std::string("first\nsecond")),
            "Pelkin 启动失败\n\n错误信息: panicked at native/src/lib/a.cpp:12:5:\nfirst\nsecond\n\n请截图反馈给开发者。");
  EXPECT_EQ(panic_report("b.cpp", 1, 2, std::nullopt),
            "Pelkin 启动失败\n\n错误信息: panicked at b.cpp:1:2\n\n请截图反馈给开发者。");
}

TEST(PanicReport, BarrierWritesOneReportAndSwallowsTheFailure) {
  ::testing::internal::CaptureStderr();
  bool completed = run_guarded([] { fatal("boom\nline two"); });
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(completed);
  EXPECT_TRUE(err.starts_with("Pelkin 启动失败\n\n错误信息: panicked at native/tests/base/fatal_test.cpp:")) << err;
  EXPECT_TRUE(err.ends_with(":\nboom\nline two\n\n请截图反馈给开发者。\n")) << err;
}

// The real program without a display fails to build its application: the
// report carries the program's message and the process ends with 101.
TEST(PanicReport, StartWithoutDisplayReportsAndExits101) {
  // Standard error is merged in, because popen reads only standard output.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " PELKIN_PROGRAM " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_NE(out.find("Pelkin 启动失败\n\n错误信息: panicked at native/src/app/run.cpp:"), std::string::npos) << out;
  EXPECT_NE(out.find(":\n运行 Pelkin 时出错: cannot open the display\n\n请截图反馈给开发者。\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace pelkin
