#include "digital_human/request.h"

#include <gtest/gtest.h>

#include "digital_human/number_text.h"
#include "engine_fixture.h"

namespace pelkin::testing {
namespace {

TEST(NumberText, PlainDecimalNeverHasAnExponent) {
  // 2.0 / 3 is expected with just the 16 decimals that read back as the same double, and 1e21 and
  // 1e-7 with all their zeros written out.
  const std::pair<double, std::string> cases[] = {
      {30, "30"},
      {12.5, "12.5"},
      {0, "0"},
      {-3, "-3"},
      {0.1, "0.1"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {2.0 / 3, "0.6666666666666666"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(dh::plain_decimal(in), out) << in;
}

TEST(NumberText, WholeNumberRoundsHalfToEven) {
  // 12.5 and 13.5 are exact halves in binary, so they show the rule: rounding halves up would give
  // 13 for the first, not 12.
  const std::pair<double, std::string> cases[] = {
      {12.5, "12"}, {13.5, "14"}, {45.6, "46"}, {50, "50"}, {0, "0"}, {99.4, "99"}, {100, "100"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(dh::whole_number(in), out) << in;
}

class RequestJson : public ::testing::Test {
 protected:
  void SetUp() override { engine.reset(); }
  static void SetUpTestSuite() { engine_ = new StandInProcess(); }
  static void TearDownTestSuite() { delete engine_; }
  static StandInProcess* engine_;
  // gtest builds a new fixture for each test but runs SetUpTestSuite before the first, so the
  // pointer is set when this reference binds.
  StandInProcess& engine = *engine_;
  std::string url(const std::string& path) { return dh::engine_base_url(engine.port()) + path; }
};
StandInProcess* RequestJson::engine_ = nullptr;

struct Named {
  std::string name;
  static Result<Named> from_json(const Json& v) {
    Named n;
    RecordReader r(v, "Named");
    r.required("name", n.name);
    TRY(r.finish());
    return n;
  }
};

TEST_F(RequestJson, FailureTextNamesThePhase) {
  struct Case {
    const char* what;
    Json responses;
    std::string prefix;
    std::string whole;  // the exact text, when it is fixed
  };
  const std::string u = url("/models/list");
  // The long body is 8191 + 2 + 10000 = 18193 bytes, since é takes two. A cut at 8192 would split
  // é, so the kept text stops at 8191. A body broken off under status 500 adds nothing after the
  // colon, but the status is still reported.
  const Case cases[] = {
      {"status with body", Json::parse(R"([{"status":404,"raw":"no such route"}])"), "",
       "服务返回错误（GET 404 Not Found）: no such route"},
      {"status without a standard phrase", Json::parse(R"([{"status":599,"raw":"x"}])"), "",
       "服务返回错误（GET 599 <unknown status code>）: x"},
      {"status, body broken off", Json::parse(R"([{"status":500,"raw":"partial","truncate":true}])"), "",
       "服务返回错误（GET 500 Internal Server Error）: "},
      {"status with a long body: cut before the character the bound splits",
       Json::parse(R"([{"status":500,"raw":[["a",8191],["é",1],["b",10000]]}])"), "",
       "服务返回错误（GET 500 Internal Server Error）: " + std::string(8191, 'a') + "…（共 18193 字节，已截断）"},
      {"empty body", Json::parse(R"([{"raw":""}])"), "解析响应失败（" + u + "）: ", ""},
      {"not JSON", Json::parse(R"([{"raw":"{oops"}])"), "解析响应失败（" + u + "）: ", ""},
      {"2xx body broken off", Json::parse(R"([{"raw":"[1,2]","truncate":true}])"), "解析响应失败（" + u + "）: ", ""},
      {"closed without a reply", Json::parse(R"([{"close":true}])"), "请求 " + u + " 失败: ", ""},
      {"nested too deep", Json::parse(R"([{"raw":[["[",100000],["]",100000]]}])"), "",
       "解析响应失败（" + u + "）: JSON 嵌套超过 512 层"},
  };
  for (const auto& c : cases) {
    engine.script("/models/list", c.responses);
    auto r = dh::request_json(engine.endpoint(), dh::Method::get, "/models/list");
    ASSERT_FALSE(r) << c.what;
    if (!c.whole.empty()) {
      EXPECT_EQ(r.error(), c.whole) << c.what;
    } else {
      EXPECT_TRUE(r.error().starts_with(c.prefix)) << c.what << ": " << r.error();
      EXPECT_GT(r.error().size(), c.prefix.size()) << c.what << ": the cause follows";
    }
  }
}

TEST_F(RequestJson, BodyPastTheCapIsRefused) {
  // A JSON text of `size` bytes.
  auto json_text = [](std::size_t size) { return Json::array({{"\"", 1}, {"a", size - 2}, {"\"", 1}}); };
  // json_text counts its two quotes in the size, so the first two cases differ by a single byte.
  // It uses Json::array because a plain brace list of pairs that start with strings would become
  // an object. Under status 500 the oversized body is dropped and the status is reported instead.
  const struct Case {
    const char* what;
    Json spec;
    std::string error;  // empty: read whole
  } cases[] = {
      {"at the cap", {{"raw", json_text(dh::kMaxReplyBytes)}}, ""},
      {"one byte past it",
       {{"raw", json_text(dh::kMaxReplyBytes + 1)}},
       "解析响应失败（" + url("/models/list") + "）: 响应超过 4 MiB"},
      {"past it with an error status",
       {{"status", 500}, {"raw", json_text(dh::kMaxReplyBytes + 1)}},
       "服务返回错误（GET 500 Internal Server Error）: "},
  };
  for (const auto& c : cases) {
    engine.script("/models/list", Json::array({c.spec}));
    auto r = dh::request_json(engine.endpoint(), dh::Method::get, "/models/list");
    EXPECT_EQ(r ? std::string() : r.error(), c.error) << c.what;
  }
}

TEST_F(RequestJson, RefusedConnectionIsATransportFailure) {
  const std::uint16_t port = free_port();
  dh::EngineEndpoint nowhere{dh::engine_base_url(port), dh::make_engine_client()};
  auto r = dh::request_json(nowhere, dh::Method::get, "/health");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("请求 http://127.0.0.1:" + std::to_string(port) + "/health 失败: ")) << r.error();
}

TEST_F(RequestJson, PerRequestTimeoutBoundsAHangingReply) {
  engine.script("/health", Json::parse(R"([{"hang":true}])"));
  auto start = std::chrono::steady_clock::now();
  // The limit is 300 ms, but the check below allows 5 s so that a slow machine does not fail it.
  // Running out of time reads as a transport failure, like a refused connection.
  auto r = dh::request_json(engine.endpoint(), dh::Method::get, "/health", std::nullopt, 300ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("请求 " + url("/health") + " 失败: ")) << r.error();
}

TEST_F(RequestJson, TypedFormReadsRecordsByTheRules) {
  // Replies are handed out in order, one per request, so the causes in the loop must keep the
  // order of the last three. The unknown key extra is ignored, while null for a required string is
  // refused as a wrong type, not as missing.
  engine.script("/x", Json::parse(R"([{"json":{"name":"a","extra":[1]}},{"json":{"other":1}},
                                     {"json":{"name":null}},{"json":{"name":3}}])"));
  auto ok = dh::request_record<Named>(engine.endpoint(), dh::Method::get, "/x");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->name, "a");
  for (const char* cause : {"missing field `name`", "invalid type: null, expected a string",
                            "invalid type: integer `3`, expected a string"}) {
    auto bad = dh::request_record<Named>(engine.endpoint(), dh::Method::get, "/x");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "解析响应失败（" + url("/x") + "）: " + cause);
  }
}

TEST_F(RequestJson, SendsRawTargetAndBodyAsGiven) {
  (void)dh::request_json(engine.endpoint(), dh::Method::post, "/cloud/configure",
                         Json{{"config", {{"b", 1}, {"a", 2}}}, {"provider_id", "p"}});
  (void)dh::request_json(engine.endpoint(), dh::Method::post, "/pipeline/cancel?task_id=a%26b%20c");
  (void)dh::request_json(engine.endpoint(), dh::Method::get, "/health");
  Json seen = engine.requests();
  ASSERT_EQ(seen.size(), 3u);
  // b stays ahead of a: keys are sent in the order they were put in, not sorted.
  EXPECT_EQ(seen[0]["body"], R"({"config":{"b":1,"a":2},"provider_id":"p"})");
  EXPECT_EQ(seen[0]["content_type"], "application/json");
  EXPECT_EQ(seen[1]["target"], "/pipeline/cancel?task_id=a%26b%20c");
  EXPECT_EQ(seen[1]["body"], "");
  EXPECT_EQ(seen[1]["content_type"], nullptr) << "a POST without a body names no type";
  EXPECT_EQ(seen[2]["method"], "GET");
}

TEST_F(RequestJson, ReusesConnections) {
  // A difference is taken because the engine process outlives single tests and may already have
  // counted connections. One connection per request would add 50 here.
  auto before = engine.stats()["connections"].get<int>();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(dh::request_json(engine.endpoint(), dh::Method::get, "/health"));
  EXPECT_LE(engine.stats()["connections"].get<int>() - before, 2);
}

}  // namespace
}  // namespace pelkin::testing
