// The update commands against a loopback update server, with packages signed
// at test time.
#include <gtest/gtest.h>

#include <future>

#include "peak_memory.h"
#include "signing.h"
#include "support/fake_shell.h"
#include "update/check.h"
#include "update/commands.h"
#include "update/install.h"
#include "update/minisign.h"
#include "update/release.h"
#include "update/update_lock.h"
#include "update_server.h"

namespace pelkin::update {
namespace {

using namespace pelkin::testing;

// What the template of one_endpoint() fills to for version 0.4.0 on linux x86_64. It has to agree
// with the version that site() passes, or a command asks for a path under which no answer was set.
constexpr const char* kPath = "/api/update/check/linux/x86_64/0.4.0";
// Part of the file name a package is signed under, which an install compares with the name it
// expects.
constexpr const char* kArch = "x86_64";

class UpdateCommands : public ::testing::Test {
 protected:
  // Runs once for the suite, since each key pair costs a run of minisign. The process id in the
  // path keeps test processes that run side by side apart.
  static void SetUpTestSuite() {
    keys = new fs::path(fs::temp_directory_path() / ("pelkin-update-keys-" + std::to_string(::getpid())));
    key = new TestKey(make_key(*keys / "good"));
    other_key = new TestKey(make_key(*keys / "other"));
  }
  static void TearDownTestSuite() { fs::remove_all(*keys); }

  void SetUp() override {
    root = fs::temp_directory_path() / ("pelkin-update-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder of the same name, and its files would show up
    // in expect_untouched().
    fs::remove_all(root);
    install = root / "Pelkin";
    // The script's text names its version, so a test tells the old program from the new one by
    // reading the file, without running it.
    write_file(install / "pelkin", "#!/bin/sh\necho 0.4.0\n");
    fs::permissions(install / "pelkin", fs::perms(0755));
    write_file(install / kInstallMarker, "Pelkin install folder\n");
  }
  void TearDown() override { fs::remove_all(root); }

  // The default for `trusted` is evaluated at each call, by which time SetUpTestSuite has set
  // `key`. The restart callback captures the fixture, so a site must not outlive its test.
  UpdateSite site(std::vector<std::string> endpoints, const TestKey& trusted = *key) {
    Json settings{{"active", true}, {"endpoints", endpoints}, {"pubkey", trusted.setting}};
    // The real restart puts the old folder back when the new program does not start; so does this one.
    return {settings, "0.4.0", install, [this](const Swapped& swapped) {
              fs::path program = swapped.install / kProgramName;
              // The files are read before the roll back below, because afterwards the same paths
              // hold the old folder again. Without a kept old folder its program text is recorded
              // as empty.
              restarts.push_back({program, swapped.replaced, read_file(program), read_file(install / "data/notes.txt"),
                                  swapped.replaced ? read_file(*swapped.replaced / "pelkin") : ""});
              if (auto back = roll_back(swapped); !back) return std::move(back).take_error();
              return restart_answer;
            }};
  }
  // The template is left unfilled, so the commands must fill in the placeholders themselves to
  // reach kPath.
  std::vector<std::string> one_endpoint() {
    return {server.base() + "/api/update/check/{{target}}/{{arch}}/{{current_version}}"};
  }

  // Offers `version`'s package at /pkg; signed by `by` under the file name of `signed_as` (default: `version`).
  void offer(const std::string& version, const std::string& package, const TestKey& by = *key,
             std::string signed_as = "", bool legacy = false) {
    // Another `signed_as` gives a genuine signature that names another file: version 0.4.1 with
    // signed_as 0.4.0 is signed as pelkin-0.4.0-linux-x86_64.tar.gz.
    if (signed_as.empty()) signed_as = version;
    auto signature = sign(by, package, root / "sign" / ("pelkin-" + signed_as + "-linux-" + kArch + ".tar.gz"), legacy);
    // Tests that want a broken download call offer() first and then set their own answer for /pkg,
    // which takes the place of this one.
    server.answer("/pkg", {200, package});
    server.answer(kPath, {200, Json{{"version", version},
                                    {"notes", "修复若干问题"},
                                    {"pub_date", "2026-05-01T08:30:00Z"},
                                    {"url", server.base() + "/pkg"},
                                    {"signature", signature}}
                                   .dump()});
  }

  // The install folder holds the 0.4.0 program, and nothing was left beside it but the update lock's file.
  void expect_untouched() {
    EXPECT_EQ(read_file(install / "pelkin"), "#!/bin/sh\necho 0.4.0\n");
    std::vector<std::string> beside;
    // Looks at the direct children of root. The folder "sign" is skipped because offer() writes
    // the package and its signature there.
    for (const auto& e : fs::directory_iterator(root))
      if (e.path().filename() != "sign" && e.path() != update_lock_file(install))
        beside.push_back(e.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"Pelkin"});
    // A test whose install did reach the restart has to clear `restarts` before it calls this.
    EXPECT_TRUE(restarts.empty());
  }

  struct Restart {
    fs::path program;
    std::optional<fs::path> replaced;
    std::string program_text, notes_text, replaced_program_text;
  };

  static inline fs::path* keys;
  static inline TestKey* key;
  // A working key pair that site() does not trust unless told to, for packages signed by the wrong
  // key.
  static inline TestKey* other_key;
  UpdateServer server;
  fs::path root, install;
  std::vector<Restart> restarts;
  // The last word of an install that swapped and rolled back without trouble. Tests compare the
  // reply's error with this text.
  Error restart_answer = fail("stand-in restart: the new program was not started");
};

// A check's reply is a JSON string that itself holds JSON, compared here as text, so the order of
// the keys counts too.
TEST_F(UpdateCommands, CheckReplies) {
  struct Case {
    const char* what;
    Answer answer;
    const char* reply;
  };
  auto record = [](Json j) { return j.dump(); };
  // The version is compared by semantic version order: 0.4.0-rc.1 comes before the installed 0.4.0
  // and is no update, while 0.5.0-beta.1 comes after it and is one. Without an update the reply
  // leaves out body, date and version; with one, missing notes and date are given as null, the
  // same as when the server sends null.
  const Case cases[] = {
      {"204: no update", {204, ""}, R"({"available":false,"current_version":"0.4.0"})"},
      {"same version",
       {200, record({{"version", "0.4.0"}, {"url", "u"}, {"signature", "s"}})},
       R"({"available":false,"current_version":"0.4.0"})"},
      {"older, and a pre-release of this version",
       {200, record({{"version", "0.4.0-rc.1"}, {"url", "u"}, {"signature", "s"}})},
       R"({"available":false,"current_version":"0.4.0"})"},
      {"newer with notes and date",
       {200, record({{"version", "0.5.0-beta.1"},
                     {"notes", "新功能"},
                     {"pub_date", "2026-05-01T08:30:00.250+08:00"},
                     {"url", "u"},
                     {"signature", "s"}})},
       R"({"available":true,"body":"新功能","current_version":"0.4.0","date":"2026-05-01 8:30:00.25 +08:00:00","version":"0.5.0-beta.1"})"},
      {"newer without notes and date",
       {200, record({{"version", "0.4.1"}, {"url", "u"}, {"signature", "s"}})},
       R"({"available":true,"body":null,"current_version":"0.4.0","date":null,"version":"0.4.1"})"},
      {"null notes and date",
       {200,
        record({{"version", "0.4.1"}, {"notes", nullptr}, {"pub_date", nullptr}, {"url", "u"}, {"signature", "s"}})},
       R"({"available":true,"body":null,"current_version":"0.4.0","date":null,"version":"0.4.1"})"},
  };
  for (const auto& c : cases) {
    server.answer(kPath, c.answer);
    auto reply = check_for_updates(site(one_endpoint()));
    ASSERT_TRUE(reply) << c.what << ": " << reply.error();
    EXPECT_EQ(reply->get<std::string>(), c.reply) << c.what;
  }
  // The server keeps its requests over the whole table, so the first one belongs to the first
  // case.
  auto asked = server.received();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].path, kPath);
  EXPECT_EQ(asked[0].accept, "application/json");
}

// A 2xx reply is the first endpoint's answer, however it reads: the second
// (here unreachable) is asked only after a status other than 2xx.
TEST_F(UpdateCommands, CheckFailures) {
  std::string refused = "http://127.0.0.1:1/api/update/check/{{target}}/{{arch}}/{{current_version}}";
  // The filled-in address, as the error about an oversized reply names it.
  std::string first = server.base() + kPath;
  struct Case {
    const char* what;
    Answer answer;
    std::string error;
  };
  // Where the first server answers 200, the expected error is about that reply and not about the
  // refused address. The 500 case is the counterpart: the second endpoint is asked, and its failed
  // connection is what gets reported.
  const Case cases[] = {
      {"no url",
       {200, R"({"version":"0.4.1","signature":"s"})"},
       "检查更新失败: the `url` field was not set on the updater response"},
      {"no signature",
       {200, R"({"version":"0.4.1","url":"http://x/p"})"},
       "检查更新失败: the `signature` field was not set on the updater response"},
      {"no entry for this platform",
       {200, R"({"version":"0.4.1","platforms":{"darwin-x86_64":{"url":"u","signature":"s"}}})"},
       "检查更新失败: the `url` field was not set on the updater response"},
      {"a version that is not semantic",
       {200, R"({"version":"v0.4.1","url":"u","signature":"s"})"},
       "检查更新失败: invalid semantic version: v0.4.1"},
      {"a bad date",
       {200, R"({"version":"0.4.1","pub_date":"yesterday","url":"u","signature":"s"})"},
       "检查更新失败: the `pub_date` field is not an RFC 3339 date-time: yesterday"},
      {"not JSON", {200, "<html>"}, "检查更新失败: the updater response is not JSON: "},
      {"a reply past 1 MiB", endless(200, std::string(64 * 1024, ' ')),
       "检查更新失败: the reply of the update server " + first + " is larger than 1 MiB"},
      {"server error", {500, "boom"}, "检查更新失败: the update request to http://127.0.0.1:1/"},
  };
  for (const auto& c : cases) {
    server.answer(kPath, c.answer);
    auto reply =
        check_for_updates(site({server.base() + "/api/update/check/{{target}}/{{arch}}/{{current_version}}", refused}));
    ASSERT_FALSE(reply) << c.what;
    // Compared by its start, because some errors go on with details, such as those of the JSON
    // parser, which the table leaves open.
    EXPECT_TRUE(reply.error().starts_with(c.error)) << c.what << ": " << reply.error();
  }
  // The server still answers 500 from the last case, yet the error is the one about the key. It
  // also lacks the prefix that the failures above carry.
  UpdateSite broken = site(one_endpoint());
  broken.settings["pubkey"] = "bm90IGEga2V5";
  EXPECT_EQ(check_for_updates(broken).error(), "the update public key is not a minisign public key");
}

// Whatever the server sends, the program holds no more than the cap of a check
// reply, and no more than its read buffers of a package, which goes to disk.
TEST_F(UpdateCommands, EndlessRepliesAreCut) {
  server.answer(kPath, endless(200, std::string(64 * 1024, ' ')));
  // Growth is the peak since this reset less the resident size at the reset, so what earlier tests
  // used does not count.
  long before = reset_peak_kib();
  auto check = check_for_updates(site(one_endpoint()));
  long check_growth = peak_kib() - before;
  ASSERT_FALSE(check);
  // The bound of 32 MiB leaves room for the test server, which runs in this same process, beside
  // the reply's cap of 1 MiB.
  EXPECT_LT(check_growth, 32 * 1024) << "KiB over the resident size before the check";

  // The offer supplies a valid record and signature, so the install gets as far as the download;
  // the endless body then replaces the package.
  offer("0.4.1", make_package(release_entries("0.4.1")));
  server.answer("/pkg", endless(200, std::string(64 * 1024, 'x')));
  // Has to come after offer(): make_package fills a buffer of 64 MiB, which alone would exceed the
  // 32 MiB allowed below if the peak still included it.
  before = reset_peak_kib();
  auto install = install_update(site(one_endpoint()));
  long install_growth = peak_kib() - before;
  ASSERT_FALSE(install);
  // Which limit is met first depends on the free disk space of the machine that runs the test.
  EXPECT_TRUE(install.error() == "the update package is larger than 512 MiB" ||
              install.error().starts_with("the update package does not fit in the free space of "))
      << install.error();
  EXPECT_LT(install_growth, 32 * 1024) << "KiB over the resident size before the install";
  // The part of the package that did reach the disk must be gone as well.
  expect_untouched();
}

TEST_F(UpdateCommands, EndpointsInOrder) {
  UpdateServer second;
  second.answer(kPath, {200, R"({"version":"0.4.2","url":"u","signature":"s"})"});
  std::string path = "/api/update/check/{{target}}/{{arch}}/{{current_version}}";
  std::string refused = "http://127.0.0.1:1" + path;  // nothing listens on port 1

  // Both ways to fail are passed over in one check: the first endpoint refuses the connection, the
  // next answers 500, and the third gives 0.4.2.
  server.answer(kPath, {500, "boom"});
  auto reply = check_for_updates(site({refused, server.base() + path, second.base() + path}));
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->get<std::string>(),
            R"({"available":true,"body":null,"current_version":"0.4.0","date":null,"version":"0.4.2"})");

  server.answer(kPath, {204, ""});  // a 204 ends the check: the second server is not asked
  // The second server was already asked above, so its request count is compared with this one and
  // not with zero.
  auto before = second.received().size();
  EXPECT_EQ(check_for_updates(site({server.base() + path, second.base() + path}))->get<std::string>(),
            R"({"available":false,"current_version":"0.4.0"})");
  EXPECT_EQ(second.received().size(), before);

  auto down = check_for_updates(site({refused}));
  ASSERT_FALSE(down);
  EXPECT_TRUE(down.error().starts_with("检查更新失败: the update request to http://127.0.0.1:1")) << down.error();
}

// Calls read_release directly, because a check's reply does not show which address was chosen.
TEST_F(UpdateCommands, PlatformKeyOrder) {
  auto entry = [](const char* url) { return Json{{"url", url}, {"signature", "s"}}; };
  struct Case {
    Json platforms;
    const char* url;
  };
  // The key with the bundle type wins over the plain one, though it is listed second. Without it
  // the plain key is used, and the entry for darwin is passed over.
  const Case cases[] = {
      {Json{{"linux-x86_64", entry("http://plain/")}, {"linux-x86_64-tar.gz", entry("http://kind/")}}, "http://kind/"},
      {Json{{"linux-x86_64", entry("http://plain/")}, {"darwin-x86_64", entry("http://mac/")}}, "http://plain/"},
  };
  for (const auto& c : cases) {
    // The address at the top level is there to lose: an entry for this platform goes before it.
    Json record{{"version", "0.4.1"}, {"url", "http://top/"}, {"signature", "s"}, {"platforms", c.platforms}};
    auto release = read_release(record, this_build("0.4.0"));
    ASSERT_TRUE(release) << release.error();
    EXPECT_EQ(release->url, c.url);
  }
}

// The restart sees the new folder in place and the old one kept beside it;
// when the new program does not start, the old folder goes back.
TEST_F(UpdateCommands, InstallSwapsTheFolderAndRestarts) {
  offer("0.4.1", make_package(release_entries("0.4.1")));
  auto reply = install_update(site(one_endpoint()));
  // Asserted before restarts[0] is read. If the install failed earlier, its error is printed here.
  ASSERT_EQ(restarts.size(), 1u) << (reply ? "" : reply.error());
  const auto r = restarts[0];
  EXPECT_EQ(r.program, install / "pelkin");
  EXPECT_EQ(r.program_text, "#!/bin/sh\necho 0.4.1\n");
  EXPECT_EQ(r.notes_text, "release 0.4.1\n");
  ASSERT_TRUE(r.replaced);
  // The old folder is kept next to the install folder, directly under root, and not inside the new
  // one.
  EXPECT_EQ(r.replaced->parent_path(), root);
  EXPECT_EQ(r.replaced_program_text, "#!/bin/sh\necho 0.4.0\n") << "the old folder stays until the new program runs";
  // The check comes first and the download last, each with an Accept header of its own.
  auto asked = server.received();
  EXPECT_EQ(asked.back().path, "/pkg");
  EXPECT_EQ(asked.back().accept, "application/octet-stream");

  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "stand-in restart: the new program was not started");
  restarts.clear();
  expect_untouched();
}

TEST_F(UpdateCommands, NothingIsInstalledFromABadRelease) {
  std::string good = make_package(release_entries("0.4.1"));
  // A null `error` stands for two things: "nothing newer" must succeed with a null reply, while
  // "not an archive" must fail, with its text left open.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* error;
  };
  // Each `arrange` runs just before its own install, since the cases set answers for the same
  // paths. In the case of the old signed package, key and bytes both match the signature; what
  // gives it away is the signed name, which says 0.4.0 where 0.4.1 is offered.
  const Case cases[] = {
      {"nothing newer",
       [&] {
         server.answer(kPath, {204, ""});
       },
       nullptr},
      {"a 404 download",
       [&] {
         offer("0.4.1", good);
         server.answer("/pkg", {404, "gone"});
       },
       "Download request failed with status: 404"},
      {"a package changed after signing",
       [&] {
         // The bytes served are a well-formed package of 0.4.2, so it takes the signature over the
         // 0.4.1 package to tell them apart.
         offer("0.4.1", good);
         server.answer("/pkg", {200, make_package(release_entries("0.4.2"))});
       },
       "the update signature does not match the downloaded package"},
      {"signed by another key", [&] { offer("0.4.1", good, *other_key); },
       "the update was signed with another key than the configured public key"},
      {"a legacy signature (minisign -l)", [&] { offer("0.4.1", good, *key, "", /*legacy=*/true); },
       "the update signature is a legacy minisign signature (minisign -l); the package must be signed prehashed"},
      {"an old signed package offered as newer", [&] { offer("0.4.1", good, *key, "0.4.0"); },
       "the update signature is for another package than pelkin-0.4.1-linux-x86_64.tar.gz"},
      {"a package without the program",
       [&] {
         // Signed by the trusted key under the right name, so the refusal comes from what the
         // package holds.
         offer("0.4.1", make_package({{Entry::file, "./.pelkin-install", "x"}}));
       },
       "the update package holds no program \"pelkin\" at its top"},
      {"not an archive", [&] { offer("0.4.1", "just some bytes"); }, nullptr},
  };
  for (const auto& c : cases) {
    c.arrange();
    auto reply = install_update(site(one_endpoint()));
    if (c.error) {
      ASSERT_FALSE(reply) << c.what;
      EXPECT_EQ(reply.error(), c.error) << c.what;
    } else if (std::string(c.what) == "nothing newer") {
      ASSERT_TRUE(reply) << reply.error();
      EXPECT_TRUE(reply->is_null());
    } else {
      EXPECT_FALSE(reply) << c.what;
    }
    // Checked after every case, because they share one install folder and a leftover would
    // otherwise be blamed on a later case.
    expect_untouched();
  }
}

TEST_F(UpdateCommands, TamperedSignatureParts) {
  auto file = root / "sign" / "pelkin-0.4.1-linux-x86_64.tar.gz";
  // The returned Base64 text is not used: the test needs the plain .minisig file, so that it can
  // change one part and encode it again.
  sign(*key, make_package(release_entries("0.4.1")), file);
  std::string text = read_file(file.string() + ".minisig");
  auto key_value = read_public_key(key->setting);
  ASSERT_TRUE(key_value);

  // The unchanged signature has to pass first, or the failures below would prove nothing about the
  // changes.
  auto verified = verify_file(file, base64(text), *key_value);
  ASSERT_TRUE(verified) << verified.error();
  EXPECT_EQ(signed_file_name(*verified), "pelkin-0.4.1-linux-x86_64.tar.gz");
  std::string comment_changed = text;
  // Alters the file name in the trusted comment and leaves the signature of the package alone, so
  // it is the signature over the comment that no longer fits.
  comment_changed.replace(comment_changed.find("file:"), 5, "file:x");
  EXPECT_EQ(verify_file(file, base64(comment_changed), *key_value).error(),
            "the trusted comment of the update signature is not signed by the configured key");
  EXPECT_FALSE(verify_file(file, "not base64!", *key_value));
  // Valid Base64 this time, but the text ends after its first line, before a signature.
  EXPECT_FALSE(verify_file(file, base64("untrusted comment: x\n"), *key_value));
}

TEST_F(UpdateCommands, OneInstallAtATime) {
  std::promise<void> release_first;
  std::promise<void> first_waiting;
  // A shared future, because the closure given to the server is kept as a copyable function and a
  // plain future cannot be copied.
  auto hold = release_first.get_future().share();
  server.answer(kPath, {204, "", [&, hold] {
                          // A promise can be set once, so this answer serves a single request. It
                          // is replaced below before the next install asks.
                          first_waiting.set_value();
                          hold.wait();
                        }});
  auto s = site(one_endpoint());
  auto first = std::async(std::launch::async, [&] { return install_update(s); });
  // From here on the first install is known to be waiting inside its check, so the second one
  // surely meets it.
  first_waiting.get_future().wait();
  auto second = install_update(s);
  // Released before anything can end the test: the future of std::async waits for its thread when
  // destroyed, and that thread waits for this.
  release_first.set_value();
  EXPECT_EQ(second.error(), "an update is already being installed");
  auto done_first = first.get();
  ASSERT_TRUE(done_first) << done_first.error();
  server.answer(kPath, {204, ""});
  EXPECT_TRUE(install_update(s)) << "the claim ends with the first install";
}

// The commands wait on the update servers (and an install on an administrator
// prompt left open) on the update workers: a check held by the server holds
// none of the shared ones.
TEST_F(UpdateCommands, WaitsHoldNoSharedWorker) {
  TestApp t;
  // The command takes its version from the app's configuration, so the path is built from that and
  // kPath does not apply.
  const std::string version = t.context.config.version;
  std::promise<void> release, waiting;
  auto hold = release.get_future().share();
  server.answer("/api/update/check/linux/" + this_build(version).arch + "/" + version, {204, "", [&, hold] {
                                                                                          waiting.set_value();
                                                                                          hold.wait();
                                                                                        }});
  t.context.config.plugins["updater"] = site(one_endpoint()).settings;
  register_update_workers(t.app);
  // The reply's callback holds a share of the promise, so the promise is still there if the answer
  // comes after the test body has returned early.
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto answered = answer->get_future();
  // The worker reads its command's entry: the table must outlive the call.
  const auto table = commands();
  ASSERT_TRUE(dispatch(table, t.app,
                       Invocation{"check_for_updates", CommandArgs("check_for_updates", Json::object()), "main"},
                       Reply([answer](Outcome o) { answer->set_value(std::move(o)); })));
  // The counts below mean something only while the check is held at the server.
  waiting.get_future().wait();
  // No shared worker has been started, while the updater's own lane runs the one that waits.
  EXPECT_EQ(t.runtime.worker_count(), 0u);
  EXPECT_EQ(t.states.get<UpdateWorkers>().lane().worker_count(), 1u);
  // Must come before the wait for the answer, which cannot arrive while the server holds the
  // request.
  release.set_value();
  auto reply = answered.get();
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->get<std::string>(), R"({"available":false,"current_version":")" + version + R"("})");
}

}  // namespace
}  // namespace pelkin::update
