/*
 * Chooses a Python interpreter and an engine script, then starts, watches and stops the engine,
 * using real processes, temporary folders and a loopback port. The lookup tests build an
 * `EngineSite` by hand and compare the path found. The start tests take a ready site from the
 * fixture, pass it with a clock to `start_engine`, and read the held child back through the
 * service's lock. Process endings are judged from `/proc`, which tells a reaped process from one
 * that merely stopped. The last tests cover the lock after a failure, the line logged when an
 * engine is ended, and how health replies are read.
 */
#include "digital_human/engine_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "digital_human/queries.h"
#include "engine_fixture.h"

namespace pelkin::testing {
namespace {

// 'R', 'S', 'Z'... for a process that exists, 0 for one that is gone.
char process_state(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The command name stands in parentheses and may itself contain spaces or ')', so the last ')'
  // is the reliable mark. In "12 (a) b) S 1" the state is the character two places after it. Text
  // without a ')' gives 0.
  auto paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

// A zombie counts as not running: it has ended but its parent has not collected it. Where a test
// must prove reaping it compares `process_state` with 0, which is stricter.
bool is_running(pid_t pid) {
  char s = process_state(pid);
  return s != 0 && s != 'Z' && s != 'X';
}

// Reads the child under the service's lock, with 0 for no child. The result is dereferenced
// unchecked, so this must not be called on a service whose lock is poisoned.
pid_t held_pid(dh::DigitalHumanService& service) {
  return *service.locked(
      [](dh::DigitalHumanService::State& s) -> Result<pid_t> { return s.child ? s.child->pid() : 0; });
}

// An interpreter stand-in that reports `version` and otherwise runs the real python3.
void fake_python(const fs::path& p, const std::string& version, const std::string& stream = "1") {
  // `stream` becomes the target of the shell's `>&`, so "2" sends the version to standard error.
  // The version sits in single quotes and must not contain one. `exec` keeps the pid, so the real
  // interpreter runs as the very process that was spawned.
  write_file(p,
             "#!/bin/sh\nif [ \"$1\" = --version ]; then echo '" + version + "' >&" + stream + "; exit 0; fi\nexec " +
                 std::string(kPython) + " \"$@\"\n",
             fs::perms::owner_all);
}

TEST(PythonVersion, AcceptsThreeNineAndLater) {
  // Major and minor decide, and both must be there: "3.12.1rc1" passes in spite of its suffix,
  // while "Python 3" fails. The word "Python" may be absent. A plus sign is accepted before the
  // major number but not before the minor one, and a major number too large for 32 bits is
  // refused, not taken as a late version.
  const std::pair<const char*, bool> cases[] = {
      {"Python 3.9.0", true},
      {"Python 3.12.1rc1", true},
      {"4.0", true},
      {"Python 3.11", true},
      {"Python +3.10.2", true},
      {"Python 3.8.10", false},
      {"Python 3", false},
      {"Python 3.x", false},
      {"Python 2.7.18", false},
      {"", false},
      {"Python", false},
      {"Python 3.+9", false},
      {"Python x.9", false},
      {"Python 99999999999.1", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(dh::is_supported_version(text), ok) << text;
}

TEST(PythonVersion, ProbeReadsStandardErrorWhenStandardOutputIsEmpty) {
  TempDir dir;
  fake_python(dir.path / "old", "Python 2.7.18", "2");
  // The leading spaces and the extra newline must be trimmed before the version is read.
  fake_python(dir.path / "new", "  Python 3.11.2\n", "2");
  EXPECT_FALSE(dh::check_python_version(dir.path / "old"));
  EXPECT_TRUE(dh::check_python_version(dir.path / "new"));
  // A path with no program is an ordinary "no", so a search can go on to its next candidate.
  EXPECT_FALSE(dh::check_python_version(dir.path / "missing"));
}

TEST(PythonVersion, ProbeThatNeverEndsIsKilledAfterItsBound) {
  TempDir dir;
  // The shell notes its own pid and then becomes `sleep` through `exec`, so the noted pid is that
  // of the process the probe has to kill.
  write_file(dir.path / "stuck", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec sleep 600\n", fs::perms::owner_all);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(dh::check_python_version(dir.path / "stuck"));
  // Eight seconds is only a ceiling for the test. It lies far below the 600 the program would
  // sleep, so passing means the probe cut it short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
  pid_t pid = std::stoi(read_file(dir.path / "stuck.pid"));
  EXPECT_FALSE(is_running(pid));
}

// A program that floods its output is read to its end, and only the start of
// each stream kept.
TEST(PythonVersion, ProbeKeepsOnlyTheStartOfAFlood) {
  // 16 MiB is far more than a pipe holds. A reader that stopped at its limit with the pipe still
  // open would leave `head` blocked, and the later line on standard error would never be written
  // within the 5 seconds.
  auto run = dh::run_captured("/bin/sh", {"-c", "head -c 16777216 /dev/zero; echo Python 3.11.2 >&2"}, 5s);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->out, std::string(dh::kMaxCapturedBytes, '\0'));
  EXPECT_EQ(run->err, "Python 3.11.2\n");
}

TEST(FindInterpreter, SearchOrder) {
  TempDir dir;
  const fs::path venv = dir.path / "venv", a = dir.path / "a", b = dir.path / "b", c = dir.path / "c";
  fake_python(venv / "bin/python", "Python 3.8.10");
  fake_python(a / "python3", "Python 3.7.3");
  fake_python(b / "python3", "Python 3.11.4");
  fake_python(c / "python", "Python 3.11.4");

  dh::EngineSite site;
  site.virtual_env = venv.string();
  site.path = a.string() + ":" + b.string() + ":" + c.string();
  // Only the first `python3` on the path is tried. The one in `a` is 3.7.3 and too old, so the
  // search moves on to the name `python` and finds it in `c`; the good `python3` in `b` is passed
  // over.
  EXPECT_EQ(dh::find_interpreter(site), c / "python") << "old venv, old first python3, then python";

  fake_python(venv / "bin/python", "Python 3.10.1");
  EXPECT_EQ(dh::find_interpreter(site), venv / "bin/python");

  site.virtual_env.reset();
  site.path = b.string() + ":" + a.string();
  // With `b` in front, its 3.11.4 is the first `python3` met and wins, and the old one in `a` no
  // longer matters.
  EXPECT_EQ(dh::find_interpreter(site), b / "python3");

  // Empty and relative entries would run a program from the working directory.
  fs::create_directories(dir.path / "cwd");
  fake_python(dir.path / "cwd/python3", "Python 3.11.4");
  std::error_code ec;
  fs::path before = fs::current_path();
  fs::current_path(dir.path / "cwd");
  site.path = std::string(":.:cwd");
  auto found = dh::find_interpreter(site);
  // The working directory belongs to the whole process, so it is put back before anything is
  // checked and before the temporary folder goes away. The `error_code` form keeps a failed
  // restore from throwing.
  fs::current_path(before, ec);
  EXPECT_EQ(found, std::nullopt);

  site.path.reset();
  EXPECT_EQ(dh::find_interpreter(site), std::nullopt);
}

TEST(FindScript, CandidatesInOrder) {
  TempDir dir;
  dh::EngineSite site;
  site.resource_dir = dir.path / "app";
  site.source_dir = dir.path / "src";
  site.working_dir = dir.path / "up/cwd";
  const fs::path rel = "digital-human/server.py";
  EXPECT_EQ(dh::find_script(site), std::nullopt);
  const fs::path in_cwd = *site.working_dir / rel, in_parent = dir.path / "up" / rel, in_src = dir.path / "src" / rel,
                 in_app = dir.path / "app" / rel;
  // Candidates are created from the weakest to the strongest, so each new file must win over all
  // those already there. Read backwards, the loop gives the search order: resource folder, source
  // folder, parent of the working folder, working folder.
  for (const auto& p : {in_cwd, in_parent, in_src, in_app}) {
    write_file(p, "");
    EXPECT_EQ(dh::find_script(site), p);
  }
  site.resource_dir.reset();
  EXPECT_EQ(dh::find_script(site), in_src);
  fs::remove(in_src);
  fs::create_directories(in_src);  // a directory is not the script
  // The source folder's entry is now a directory, so the search falls through to the parent
  // although the working folder has a script too.
  EXPECT_EQ(dh::find_script(site), in_parent);
}

TEST(FindScript, TakesOneFromTheWorkingFolderOnlyWhereNoOtherUserCouldHavePutIt) {
  const fs::path rel = "digital-human/server.py";
  struct Case {
    const char* what;
    // Runs after the loop has laid out a private working folder with a script in it, so a case
    // changes only what it is about.
    std::function<void(const fs::path& shared, const fs::path& cwd)> plant;
    bool found;              // the working folder's own script is used
    const char* skipped_in;  // under the temp folder: where the skipped script was found; "" for none
    const char* blamed;      // under the temp folder: what the log line names
    const char* reason;
  } cases[] = {
      {"a folder of the user's own", [](auto&, auto&) {}, true, "", "", ""},
      {"a working folder anyone may write to, as /tmp",
       [](auto&, const fs::path& cwd) { fs::permissions(cwd, fs::perms::all | fs::perms::sticky_bit); }, false,
       "shared/cwd", "shared/cwd", "可被其他用户写入"},
      {"a parent others share, beside the working folder's own",
       [&](const fs::path& shared, auto&) {
         write_file(shared / rel, "planted");
         // The planted script's own folder is made private, which leaves `shared` as the one thing
         // the log can blame.
         fs::permissions(shared / "digital-human", fs::perms::owner_all);
         fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
       },
       true, "shared", "shared", "可被其他用户写入"},
      {"a script folder its group may write to",
       [](auto&, const fs::path& cwd) {
         fs::permissions(cwd / "digital-human", fs::perms::group_write, fs::perm_options::add);
       },
       false, "shared/cwd", "shared/cwd/digital-human", "可被其他用户写入"},
      {"a script of another user",
       [&](auto&, const fs::path& cwd) { ASSERT_EQ(::chown((cwd / rel).c_str(), 65534, 65534), 0) << "needs root"; },
       false, "shared/cwd", "shared/cwd/digital-human/server.py", "不属于当前用户或 root"},
      {"a link out of the working folder into a folder anyone may write to",
       [&](const fs::path& shared, const fs::path& cwd) {
         fs::remove_all(cwd / "digital-human");
         write_file(shared / "open/dh/server.py", "planted");
         // The link's target is private as well; the fault lies one level up. Whoever may write to
         // `open` could swap `dh` for another folder, so the check has to follow the link and look
         // at the folders above its target.
         fs::permissions(shared / "open/dh", fs::perms::owner_all);
         fs::permissions(shared / "open", fs::perms::all);
         fs::create_directory_symlink(shared / "open/dh", cwd / "digital-human");
       },
       false, "shared/cwd", "shared/open", "可被其他用户写入"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path shared = dir.path / "shared", cwd = shared / "cwd";
    write_file(cwd / rel, "");
    // Sets the modes explicitly, since the process's umask would otherwise decide whether the
    // folders start out writable by the group.
    for (const fs::path& folder : {shared, cwd, cwd / "digital-human"}) fs::permissions(folder, fs::perms::owner_all);
    c.plant(shared, cwd);
    dh::EngineSite site;
    site.source_dir = dir.path / "src";
    site.working_dir = cwd;
    ::testing::internal::CaptureStderr();
    auto found = dh::find_script(site);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(found, c.found ? std::optional(cwd / rel) : std::nullopt) << c.what;
    if (*c.skipped_in) {
      // The line names two paths: the script passed over, as it was looked up, and the file or
      // folder that caused it. For the link case these are `shared/cwd/digital-human/server.py`
      // and `shared/open`. Comparing the whole log also proves that nothing else was written.
      const std::string line = "[Pelkin][数字人] 未使用 " + (dir.path / c.skipped_in / rel).string() + "：" +
                               (dir.path / c.blamed).string() + " " + c.reason + "\n";
      EXPECT_EQ(log, line) << c.what;
    } else {
      EXPECT_EQ(log, "") << c.what;
    }
  }
}

// Member order matters. `port` must be set before `service` is built from it, and since members
// are destroyed in reverse, `service` ends an engine still held before `dir` removes the files it
// runs from.
class StartEngine : public ::testing::Test {
 protected:
  TempDir dir;
  SteadyClock clock;
  std::uint16_t port = free_port();
  dh::DigitalHumanService service{port};
};

TEST_F(StartEngine, StartsTheScriptAndStopReapsItsWholeGroup) {
  dh::EngineSite site = stand_in_site(dir.path);
  // An engine that does not answer is a successful result holding false, not an error.
  EXPECT_EQ(dh::health_check(service)->dump(), "false") << "nothing answers yet";
  auto started = dh::start_engine(service, site, clock);
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(started->dump(), "null");
  EXPECT_EQ(dh::health_check(service)->dump(), "true");
  const pid_t pid = held_pid(service);
  ASSERT_GT(pid, 0);

  // Output goes to the private log file.
  const fs::path logs = dir.path / "home/.pelkin/logs";
  // The engine writes the log from its own process, so the text may arrive a little after the
  // start has returned.
  EXPECT_TRUE(eventually([&] { return read_file(logs / "digital_human.log").find("listening") != std::string::npos; }));
  EXPECT_EQ(fs::status(logs).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir.path / "home/.pelkin").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(logs / "digital_human.log").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A second start while it answers changes nothing.
  ASSERT_TRUE(dh::start_engine(service, site, clock));
  // The same pid shows that the first child was kept, not replaced by a second one.
  EXPECT_EQ(held_pid(service), pid);

  StandInControl control(port);
  const pid_t engine = control.engine_pid();
  const pid_t grandchild = control.spawn_grandchild()["pid"].get<pid_t>();
  // A process in a session of its own is outside the engine's process group, so a signal to the
  // group alone would miss it.
  const pid_t in_own_session = control.spawn_grandchild(true)["pid"].get<pid_t>();
  ASSERT_TRUE(is_running(grandchild));
  ASSERT_TRUE(is_running(in_own_session));
  EXPECT_EQ(dh::stop_engine(service)->dump(), "null");
  EXPECT_EQ(held_pid(service), 0);
  EXPECT_EQ(process_state(pid), 0) << "reaped, no zombie";
  EXPECT_FALSE(is_running(engine));
  // The grandchildren are not the service's own children, so they are only required to stop
  // running, given some time; a zombie is good enough here. The held child above must be gone
  // entirely.
  EXPECT_TRUE(eventually([&] { return !is_running(grandchild); })) << "the engine's own child ends with it";
  EXPECT_TRUE(eventually([&] { return !is_running(in_own_session); })) << "also one that left its group and session";
  EXPECT_EQ(dh::health_check(service)->dump(), "false");
  EXPECT_EQ(dh::stop_engine(service)->dump(), "null") << "stopping twice is a no-op";
}

TEST_F(StartEngine, EngineThatDiesIsNoticedAtOnceWithItsTree) {
  dh::EngineSite site = stand_in_site(dir.path);
  ASSERT_TRUE(dh::start_engine(service, site, clock));
  const pid_t first = held_pid(service);
  StandInControl control(port);
  const pid_t orphan = control.spawn_grandchild(true)["pid"].get<pid_t>();
  ::kill(control.engine_pid(), SIGKILL);
  // Nothing but `held_pid` is called here, and it only reads the state, so the service must notice
  // the death by itself and not at the next command.
  ASSERT_TRUE(eventually([&] { return held_pid(service) == 0; }, 3s)) << "no longer held";
  EXPECT_EQ(process_state(first), 0) << "reaped, no zombie";
  EXPECT_TRUE(eventually([&] { return !is_running(orphan); })) << "what it left behind is ended";
  EXPECT_EQ(dh::list_models(service).error(), "数字人引擎服务未运行，请先启动引擎");
  ASSERT_TRUE(dh::start_engine(service, site, clock));
  EXPECT_NE(held_pid(service), first);
  ASSERT_TRUE(dh::stop_engine(service));
}

TEST_F(StartEngine, EngineThatExitsAtOnceFailsWithItsStatusAndLog) {
  const std::pair<const char*, const char*> cases[] = {
      {"import sys\nprint('loading models')\nsys.stderr.write('ModuleNotFoundError: torch\\n')\nsys.exit(3)\n",
       "数字人引擎启动失败：Python 服务已退出（退出码 3），日志末尾：\nloading models\nModuleNotFoundError: torch"},
      {"import os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n",
       "数字人引擎启动失败：Python 服务已退出（信号 9（SIGKILL）），日志中没有输出"},
  };
  for (const auto& [script, expected] : cases) {
    dh::EngineSite site = stand_in_site(dir.path);
    write_file(*site.resource_dir / "digital-human/server.py", script);
    auto start = std::chrono::steady_clock::now();
    auto r = dh::start_engine(service, site, clock);
    // The start has to end with the process. The bound is well under the 30 seconds after which a
    // silent engine is given up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), expected);
    EXPECT_EQ(held_pid(service), 0);
  }
}

TEST_F(StartEngine, EngineStartedBySomebodyElseIsUsedButNotHeld) {
  dh::EngineSite site = stand_in_site(dir.path);
  // Another program's engine answers on the port; the stand-in's harness picks
  // its own port, so a service on that port is built for this case.
  StandInProcess other;
  dh::DigitalHumanService on_other(other.port());
  ASSERT_TRUE(dh::start_engine(on_other, site, clock));
  EXPECT_EQ(held_pid(on_other), 0);
  EXPECT_EQ(dh::health_check(on_other)->dump(), "true");
  EXPECT_EQ(dh::list_models(on_other).error(), "数字人引擎服务未运行，请先启动引擎");
  // `health_check` accounts for the one request, so neither the start nor the refused
  // `list_models` sent any.
  EXPECT_EQ(other.requests().size(), 1u) << "only the health check reached it";
}

TEST_F(StartEngine, PortBoundByAProgramThatNeverAccepts) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Without `listen` a connection is refused, yet the port cannot be bound by anybody else: it is
  // neither answering nor free.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);  // bound, never listening
  // With an empty site, a start that looked for Python first would report it missing, so the port
  // error also proves the order of the checks.
  dh::EngineSite site;  // no interpreter and no script: none is searched
  auto r = dh::start_engine(service, site, clock);
  ::close(fd);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "端口 " + std::to_string(port) + " 已被其他程序占用且无法连通，请释放该端口后重试");
}

TEST_F(StartEngine, MissingInterpreterOrScript) {
  dh::EngineSite site = stand_in_site(dir.path);
  site.path = (dir.path / "cwd").string();
  EXPECT_EQ(dh::start_engine(service, site, clock).error(),
            "未找到可用的 Python（要求版本 >= 3.9），请安装 Python 并加入 PATH");
  // A fresh site brings the interpreter back, so the missing script is the only cause left.
  site = stand_in_site(dir.path);
  fs::remove_all(dir.path / "app");
  EXPECT_EQ(dh::start_engine(service, site, clock).error(),
            "未找到 digital-human/server.py 脚本，请确认数字人引擎已正确安装");
}

TEST_F(StartEngine, EngineThatNeverAnswersTimesOutAndIsEnded) {
  dh::EngineSite site = stand_in_site(dir.path);
  write_file(*site.resource_dir / "digital-human/server.py",
             "import os, sys, time\nopen(sys.argv[0] + '.pid', 'w').write(str(os.getpid()))\ntime.sleep(600)\n");
  ManualClock manual;
  // The start waits on `manual`, which only this thread moves, so it has to run on another one.
  auto result = std::async(std::launch::async, [&] { return dh::start_engine(service, site, manual); });
  const fs::path pid_file = *site.resource_dir / "digital-human/server.py.pid";
  // The clock stays still until the script has written its pid, or the deadline could pass before
  // there is a process to check. The file exists for a moment before it has content, hence both
  // conditions.
  ASSERT_TRUE(eventually([&] { return fs::exists(pid_file) && !read_file(pid_file).empty(); }));
  auto end = std::chrono::steady_clock::now() + 20s;
  // Each round waits 100 ms of real time and adds 5 s to the clock, so six rounds cover the
  // 30-second limit. `end` bounds the loop in real time should the start never return.
  while (result.wait_for(100ms) != std::future_status::ready && std::chrono::steady_clock::now() < end)
    manual.advance(5s);
  ASSERT_EQ(result.wait_for(0s), std::future_status::ready);
  auto r = result.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "数字人引擎启动超时（30 秒内未就绪），请检查 Python 环境与依赖是否安装完整");
  EXPECT_EQ(held_pid(service), 0);
  EXPECT_EQ(process_state(std::stoi(read_file(pid_file))), 0);
}

TEST(DigitalHumanService, PoisonedLockRefusesEveryCommand) {
  dh::DigitalHumanService service(free_port());
  // The failure inside the callback unwinds while the lock is held, and that is what poisons it.
  EXPECT_FALSE(
      run_guarded([&] { (void)service.locked([](dh::DigitalHumanService::State&) -> Status { fatal("boom"); }); }));
  const std::string poisoned = "poisoned lock: another task failed inside";
  EXPECT_EQ(dh::health_check(service).error(), poisoned);
  EXPECT_EQ(dh::stop_engine(service).error(), poisoned);
  EXPECT_EQ(dh::list_models(service).error(), poisoned);
  SteadyClock clock;
  EXPECT_EQ(dh::start_engine(service, {}, clock).error(), poisoned);
}

// The program's end, quitting with an engine held, says what the service's
// own end says, once.
TEST(DigitalHumanService, EndsAHeldEngineWithOneLineAtQuitAsWhenDestroyed) {
  for (bool quit : {true, false}) {
    auto service = std::make_unique<dh::DigitalHumanService>(free_port());
    auto engine = dh::spawn_child({"/bin/sleep", {"60"}, environment_with({})});
    ASSERT_TRUE(engine) << engine.error();
    const pid_t pid = engine->pid();
    ASSERT_TRUE(service->locked([&](dh::DigitalHumanService::State& s) -> Status {
      s.hold(std::move(*engine));
      return done();
    }));
    ::testing::internal::CaptureStderr();
    // Ending at exit must also let go of the child, so that the destructor run by `reset` finds
    // nothing to end and adds no second line.
    if (quit) service->end_engine_at_exit(2s);
    service.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Pelkin][数字人] 服务实例销毁，终止 Python 子进程 (pid=" + std::to_string(pid) + ")\n")
        << (quit ? "quit" : "destroyed");
    EXPECT_EQ(process_state(pid), 0) << "reaped";
  }
}

TEST(HealthCheck, ReadsOkThenStatus) {
  StandInProcess engine;
  dh::DigitalHumanService service(engine.port());
  // A boolean `ok` decides alone, even against a `status` of "ok". Without one, only the status
  // "ok" counts as healthy. A non-boolean `ok` is no yes, and an HTTP 500 gives false, not an
  // error.
  const std::pair<const char*, const char*> cases[] = {
      {R"([{"json":{"ok":false,"status":"ok"}}])", "false"},
      {R"([{"json":{"status":"ok"}}])", "true"},
      {R"([{"json":{"status":"busy"}}])", "false"},
      {R"([{"json":{}}])", "false"},
      {R"([{"json":{"ok":true}}])", "true"},
      {R"([{"status":500}])", "false"},
      {R"([{"json":{"ok":"yes"}}])", "false"},
  };
  for (const auto& [script, expected] : cases) {
    engine.script("/health", Json::parse(script));
    auto r = dh::health_check(service);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dump(), expected) << script;
  }
}

}  // namespace
}  // namespace pelkin::testing
