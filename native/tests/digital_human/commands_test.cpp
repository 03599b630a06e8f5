// The engine query, cloud and script commands, called through the dispatcher
// against the stand-in engine that the program started.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "ssh/ssh_manager.h"

namespace pelkin::testing {
namespace {

// SetUp clears the scripts and request log of the engine the suite shares and registers its
// service in this test's own app. Request indices therefore start at 0 in each test, and a reply
// scripted by one test does not reach the next.
class EngineCommands : public HeldEngineSuite {
 protected:
  void SetUp() override { use_engine(t); }
  // The full address, as the error texts of failed requests quote it.
  std::string url(const std::string& path) const { return dh::engine_base_url(held_->port) + path; }

  TestApp t;
};

// A reachable engine is not enough: the gated commands need a child held by the service, and here
// there is none. Two refusal texts are in use, the longer one adding a request to start the
// engine, and the table fixes which command gives which.
TEST(EngineGate, EveryGatedCommandRefusesWithoutAHeldEngine) {
  StandInProcess engine;  // answers on the port, but was not started by the program
  TestApp t;
  dh::register_engine_state(t.app, std::make_shared<dh::DigitalHumanService>(engine.port()));
  const std::string long_text = "数字人引擎服务未运行，请先启动引擎", short_text = "数字人引擎服务未运行";
  const Json request = {{"script", "s"}, {"avatar_path", "a"}};
  const Json gen = {{"avatar_path", "a"}, {"model_type", "musetalk"}, {"audio_source", "tts"}};
  const std::tuple<const char*, Json, std::string> cases[] = {
      {"dh_system_info", Json::object(), long_text},
      {"dh_list_models", Json::object(), long_text},
      {"dh_tts", {{"text", "t"}, {"voice", "v"}}, long_text},
      {"dh_list_cloud_providers", Json::object(), long_text},
      {"dh_generate", {{"request", gen}}, long_text},
      {"dh_download_model", {{"modelType", "musetalk"}}, long_text},
      {"dh_pipeline_run", {{"request", request}}, long_text},
      {"dh_configure_cloud_provider", {{"providerId", "p"}, {"config", nullptr}}, short_text},
      {"dh_list_cloud_models", {{"providerId", "p"}}, short_text},
      {"dh_estimate_cost", {{"providerId", "p"}, {"modelName", "m"}, {"durationSeconds", 3}}, short_text},
      {"dh_list_script_styles", Json::object(), short_text},
      {"dh_optimize_script", {{"text", "t"}, {"apiKey", "k"}}, short_text},
      {"dh_pipeline_cancel", {{"taskId", "x"}}, short_text},
  };
  for (const auto& [name, args, text] : cases) {
    auto r = call(t, name, args);
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error(), text) << name;
  }
  EXPECT_EQ(to_text(*call(t, "dh_health_check")), "true") << "health is not gated";
  EXPECT_EQ(engine.requests().size(), 1u) << "only the health check was sent";
}

TEST_F(EngineCommands, ListModels) {
  // Replies are used up one per call. The first shows that an unknown field is dropped, the second
  // that an empty list is valid; an object in place of the list and a numeric size must both fail
  // to parse.
  script("/models/list", R"([{"json":[{"id":"m","name":"M","installed":true,"size":"1 GB","description":"d",
                                       "download_url":"http://x"}]},
                             {"json":[]},
                             {"json":{"models":[]}},
                             {"json":[{"id":"m","name":"M","installed":true,"size":1,"description":"d"}]}])");
  auto r = call(t, "dh_list_models");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(to_text(*r), R"([{"id":"m","name":"M","installed":true,"size":"1 GB","description":"d"}])");
  EXPECT_EQ(to_text(*call(t, "dh_list_models")), "[]");
  for (int i = 0; i < 2; ++i) {
    auto bad = call(t, "dh_list_models");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("解析响应失败（" + url("/models/list") + "）: ")) << bad.error();
  }
}

TEST_F(EngineCommands, SystemInfoKeepsItsKeyOrder) {
  // The first reply has its keys shuffled and one extra; the output has a fixed order without the
  // extra. A null name and a boolean sent as a string are then refused.
  script("/system/info", R"([{"json":{"python_version":"3.11","ffmpeg_available":true,"cuda_version":"12",
                                      "vram_free":"1","vram_total":"2","gpu_name":"G","gpu_available":true,"x":1}},
                              {"null":["gpu_name"]},
                              {"json":{"gpu_available":"true","gpu_name":"G","vram_total":"2","vram_free":"1",
                                      "cuda_version":"12","ffmpeg_available":true,"python_version":"3.11"}}])");
  EXPECT_EQ(to_text(*call(t, "dh_system_info")),
            R"({"gpu_available":true,"gpu_name":"G","vram_total":"2","vram_free":"1","cuda_version":"12",)"
            R"("ffmpeg_available":true,"python_version":"3.11"})");
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(call(t, "dh_system_info").error().starts_with("解析响应失败（" + url("/system/info") + "）: "));
}

// The keys are tried in the order audio_path, path, url. A null counts as missing and the search
// goes on, but an empty string counts as found, so {"audio_path":"","path":"/p"} gives "" and not
// "/p".
TEST_F(EngineCommands, TtsPicksTheFirstPathKey) {
  const std::pair<const char*, Outcome> cases[] = {
      {R"({"path":"/p","url":"/u"})", Json("/p")},
      {R"({"audio_path":null,"url":"/u"})", Json("/u")},
      {R"({"audio_path":"","path":"/p"})", Json("")},
      {R"({"other":"/o"})", fail("TTS 合成未返回音频路径")},
  };
  for (const auto& [reply, expected] : cases) {
    held_->control.script("/tts/synthesize", Json::array({{{"json", Json::parse(reply)}}}));
    auto r = call(t, "dh_tts", {{"voice", "zh-CN-XiaoxiaoNeural"}, {"text", "你好"}});
    ASSERT_EQ(bool(r), bool(expected)) << reply;
    EXPECT_EQ(r ? to_text(*r) : r.error(), expected ? to_text(*expected) : expected.error());
  }
  // The body has its keys sorted although the arguments came voice first.
  EXPECT_EQ(requests()[0]["body"], R"({"text":"你好","voice":"zh-CN-XiaoxiaoNeural"})");
  EXPECT_EQ(call(t, "dh_tts", {{"voice", "v"}}).error(), "command dh_tts missing required key text");
}

TEST_F(EngineCommands, CloudProvidersPassModelsOnWithSortedKeys) {
  // Provider fields are checked and put in a fixed order, while the models pass through unchecked:
  // a string or number among them is kept and an object has its keys sorted. The other two replies
  // lack the provider list and docs_url, and both fail.
  script("/cloud/providers",
         R"([{"json":{"providers":[{"models":[{"price":1,"id":"w","name":"W"},"plain",3],"configured":true,
                                    "docs_url":"d","china_available":false,"requires_api_key":true,
                                    "name":"N","id":"p","extra":0}]}},
             {"omit":["providers"]},
             {"json":{"providers":[{"id":"p","name":"N","requires_api_key":true,"china_available":false,
                                    "configured":true,"models":[]}]}}])");
  EXPECT_EQ(to_text(*call(t, "dh_list_cloud_providers")),
            R"([{"id":"p","name":"N","requires_api_key":true,"china_available":false,"docs_url":"d",)"
            R"("configured":true,"models":[{"id":"w","name":"W","price":1},"plain",3]}])");
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(call(t, "dh_list_cloud_providers").error().starts_with("解析响应失败（" + url("/cloud/providers")));
}

TEST_F(EngineCommands, ConfigurePassesAnyReplyOn) {
  // Any JSON value is accepted, scalars and null included; the empty body is not JSON and gives
  // the parse error.
  script("/cloud/configure", R"([{"json":{"z":1,"a":{"y":2,"b":3}}},{"json":[1]},{"json":7},{"json":null},
                                 {"raw":""}])");
  const Json config = {{"api_key", "sk-1"}, {"region", "cn"}};
  for (const char* expected : {R"({"a":{"b":3,"y":2},"z":1})", "[1]", "7", "null"}) {
    auto r = call(t, "dh_configure_cloud_provider", {{"providerId", "aliyun_wan"}, {"config", config}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(to_text(*r), expected);
  }
  EXPECT_TRUE(call(t, "dh_configure_cloud_provider", {{"providerId", "p"}, {"config", nullptr}})
                  .error()
                  .starts_with("解析响应失败（" + url("/cloud/configure")));
  Json seen = requests();
  EXPECT_EQ(seen[0]["body"], R"({"config":{"api_key":"sk-1","region":"cn"},"provider_id":"aliyun_wan"})");
  // Index 4 is the call after the four in the loop. A null config counts as given and is sent as
  // null, whereas leaving the key out is refused.
  EXPECT_EQ(seen[4]["body"], R"({"config":null,"provider_id":"p"})");
  EXPECT_EQ(call(t, "dh_configure_cloud_provider", {{"providerId", "p"}}).error(),
            "command dh_configure_cloud_provider missing required key config");
}

TEST_F(EngineCommands, QueryValuesArePercentEncoded) {
  // Reserved characters must be escaped, or "a&b=c#d e" would split into further parameters and
  // lose what follows the "#". A space becomes %20 and not "+".
  ASSERT_TRUE(call(t, "dh_list_cloud_models", {{"providerId", "a&b=c#d e"}}));
  auto cost =
      call(t, "dh_estimate_cost", {{"providerId", "阿里"}, {"modelName", "wan 2.1"}, {"durationSeconds", 12.5}});
  ASSERT_TRUE(cost) << cost.error();
  // At 0.5 a second, 12.5 seconds cost 6.25.
  EXPECT_EQ(to_text(*cost), R"({"cost":6.25,"currency":"CNY","detail":"按 0.5 元/秒计"})");
  ASSERT_TRUE(call(t, "dh_estimate_cost", {{"providerId", "p"}, {"modelName", "m"}, {"durationSeconds", 30}}));
  Json seen = requests();
  EXPECT_EQ(seen[0]["target"], "/cloud/models?provider_id=a%26b%3Dc%23d%20e");
  // Text outside ASCII is escaped byte by byte in UTF-8, three escapes per character here, and the
  // whole duration below is sent as 30, without a decimal part.
  EXPECT_EQ(seen[1]["target"],
            "/cloud/estimate?provider_id=%E9%98%BF%E9%87%8C&model_name=wan%202.1&duration_seconds=12.5");
  EXPECT_EQ(seen[2]["target"], "/cloud/estimate?provider_id=p&model_name=m&duration_seconds=30");
  EXPECT_EQ(call(t, "dh_estimate_cost", {{"providerId", "p"}, {"modelName", "m"}, {"durationSeconds", "30"}}).error(),
            "invalid args `durationSeconds` for command `dh_estimate_cost`: invalid type: string \"30\", expected f64");
  // The reply is typed as strictly as the arguments: a cost sent as a string fails to parse.
  script("/cloud/estimate", R"([{"json":{"cost":"1","currency":"CNY","detail":""}}])");
  EXPECT_TRUE(call(t, "dh_estimate_cost", {{"providerId", "p"}, {"modelName", "m"}, {"durationSeconds", 1}})
                  .error()
                  .starts_with("解析响应失败（"));
}

TEST_F(EngineCommands, ScriptStylesAndOptimize) {
  script("/script/styles", R"([{"json":{"styles":[{"name":"自然","id":"natural","x":1}]}},{"json":{"styles":[]}},
                               {"json":{}}])");
  EXPECT_EQ(to_text(*call(t, "dh_list_script_styles")), R"([{"id":"natural","name":"自然"}])");
  EXPECT_EQ(to_text(*call(t, "dh_list_script_styles")), "[]");
  EXPECT_TRUE(call(t, "dh_list_script_styles").error().starts_with("解析响应失败（" + url("/script/styles")));

  EXPECT_EQ(to_text(*call(t, "dh_optimize_script", {{"text", "原文"}, {"apiKey", "k"}})), R"("原文")");
  ASSERT_TRUE(call(t, "dh_optimize_script", {{"text", "x"}, {"style", nullptr}, {"apiKey", "k"}}));
  ASSERT_TRUE(call(t, "dh_optimize_script", {{"text", "x"}, {"style", ""}, {"apiKey", ""}}));
  Json seen = requests();
  // Indices start at 3 because the three style queries came first. A missing or null style becomes
  // "natural", but an empty one is sent as it is, and an empty apiKey is accepted too.
  EXPECT_EQ(seen[3]["body"], R"({"api_key":"k","backend":"qwen","style":"natural","text":"原文"})");
  EXPECT_EQ(seen[4]["body"], R"({"api_key":"k","backend":"qwen","style":"natural","text":"x"})");
  EXPECT_EQ(seen[5]["body"], R"({"api_key":"","backend":"qwen","style":"","text":"x"})");
  EXPECT_EQ(call(t, "dh_optimize_script", {{"text", "x"}}).error(),
            "command dh_optimize_script missing required key apiKey");
  EXPECT_EQ(call(t, "dh_optimize_script", {{"text", "x"}, {"style", 3}, {"apiKey", "k"}}).error(),
            "invalid args `style` for command `dh_optimize_script`: invalid type: integer `3`, expected a string");
}

TEST_F(EngineCommands, HeldEngineThatDiedGivesTheTransportText) {
  // A service that holds a child which has ended: the gate does not probe it.
  auto service = std::make_shared<dh::DigitalHumanService>(free_port());
  (void)service->locked([](dh::DigitalHumanService::State& s) -> Status {
    // This program ends at once, and nothing listens on the free port. The gate passes because a
    // child is held, so the request itself fails and the caller gets the transport error with the
    // address.
    auto child = dh::spawn_child({"/bin/true", {}, environment_with({})});
    s.child.emplace(std::move(*child));
    return done();
  });
  TestApp other;
  dh::register_engine_state(other.app, service);
  auto r = call(other, "dh_list_models");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with(
      "请求 " +
      service->locked([](dh::DigitalHumanService::State& s) -> Result<std::string> { return s.base_url; }).operator*() +
      "/models/list 失败: "))
      << r.error();
}

}  // namespace
}  // namespace pelkin::testing

namespace pelkin::testing {
namespace {

// An engine that accepts and never answers: every wait on it is bounded, and
// its calls queue on the engine's own workers, never on the shared ones.
TEST(EngineLanes, AHungEngineDelaysNothingElseAndCanAlwaysBeStopped) {
  HeldEngine engine;
  engine.control.script("/health", Json::parse(R"([{"hang":true}])"));
  engine.control.script("/models/list", Json::parse(R"([{"hang":true}])"));
  TempDir data;
  TestApp t;
  dh::register_engine_state(t.app, engine.service);
  // The file does not exist in the new directory, so the host list asked for below is empty.
  t.states.manage(std::make_shared<ssh::SshManager>(ssh::HostStore::load(data.path / "ssh_hosts.json")));

  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(to_text(*call(t, "dh_health_check")), "false");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 6s) << "the health check gives up after a few seconds";

  std::vector<std::future<Outcome>> pending;
  // Waiting until 64 requests have arrived ensures that calls are hanging in the engine while
  // others queue behind them; the host list must then still answer within 2 s and the stop within
  // 5 s.
  for (int i = 0; i < 600; ++i) pending.push_back(call_async(t, "dh_list_models", Json::object()));
  ASSERT_TRUE(eventually([&] { return engine.control.stats()["requests"].get<int>() >= 64; }));
  EXPECT_EQ(to_text(*call(t, "ssh_list_hosts", Json::object(), 2s)), "[]");
  EXPECT_EQ(to_text(*call(t, "dh_stop_engine", Json::object(), 5s)), "null");

  // With the engine gone every pending call ends: the ones in flight lose
  // their connection, the queued ones find no engine.
  for (auto& f : pending) {
    // The bounded wait turns a call that would never end into a failed test instead of a hang.
    ASSERT_EQ(f.wait_for(20s), std::future_status::ready);
    auto r = f.get();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error() == "数字人引擎服务未运行，请先启动引擎" || r.error().starts_with("请求 ")) << r.error();
  }
}

// As many pipeline pollers as the engine has workers, every status request
// hanging: the commands still have workers of their own.
TEST(EngineLanes, PollersNeverHoldTheCommandsWorkers) {
  HeldEngine engine;
  engine.control.script("/pipeline/status", Json::parse(R"([{"hang":true}])"));
  TestApp t;
  dh::register_engine_state(t.app, engine.service);
  const int pollers = int(dh::kLaneWorkers);
  for (int i = 0; i < pollers; ++i)
    ASSERT_TRUE(call(t, "dh_pipeline_run", {{"request", {{"script", "s"}, {"avatar_path", ""}}}}));
  // One run request and one status request per poller; since the status requests hang, the count
  // rests there until they give up.
  ASSERT_TRUE(eventually([&] { return engine.control.stats()["requests"].get<int>() == 2 * pollers; }));

  // With a 5 s limit, a health check stuck behind freshly hung pollers would run out of time
  // first.
  auto health = call(t, "dh_health_check", Json::object(), 5s);  // a hung status request gives up after 10 s
  ASSERT_TRUE(health) << health.error();
  EXPECT_EQ(to_text(*health), "true");

  EXPECT_EQ(to_text(*call(t, "dh_stop_engine")), "null");
  // Stopping the engine breaks the hanging requests; each poller must then report its error, and
  // the count must match the number of pollers exactly.
  EXPECT_TRUE(
      eventually([&] { return events_named(t.shell, "dh-pipeline-error").size() == std::size_t(pollers); }, 20s));
}

}  // namespace
}  // namespace pelkin::testing
