// The generation, download and pipeline jobs through the dispatcher, against
// the stand-in engine that the program started, on a clock the test moves.
#include <gtest/gtest.h>

#include <fstream>

#include "digital_human/pipeline.h"
#include "engine_fixture.h"

namespace pelkin::testing {
namespace {

// Runs each command against the suite's shared engine, with a fresh app and a clock that moves
// only when told to. `clock` is declared before `t` because `t` is built from it and must be
// destroyed first.
class Jobs : public HeldEngineSuite {
 protected:
  void SetUp() override { use_engine(t); }
  // Returns the payloads as text in the order they were emitted, so the tests also pin key order
  // and number format, such as 0.0 against 0.
  std::vector<std::string> payloads(const std::string& event) const {
    std::vector<std::string> out;
    for (const auto& e : events_named(t.shell, event)) out.push_back(to_text(e.payload));
    return out;
  }
  Outcome run(const std::string& name, Json args) {
    auto future = call_async(t, name, std::move(args));
    // The job waits on the manual clock, so a plain `get` would block for ever. When driving gives
    // up, the caller receives an error it can print.
    if (!drive(t, clock, future)) return fail("<no answer>");
    return future.get();
  }

  ManualClock clock;
  TestApp t{clock};
};

// Moves the clock a second at a time until `done()` (bounded in real time).
template <class F>
bool drive_until(TestApp& t, ManualClock& clock, F done) {
  // A round takes about 20 ms of real time and adds one second to the clock, so the 20-second
  // bound allows at most some 1000 simulated seconds. That is less than the jobs' deadlines of
  // 3600 and 7200 seconds, which is why the deadline tests jump the clock instead of driving
  // there.
  auto end = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
    clock.advance(1s);
    t.runtime.clock_moved();
  }
  return true;
}

// Also succeeds at once if the event was emitted before the call, so a test waiting for a repeated
// event must count them instead.
bool wait_for_event(TestApp& t, ManualClock& clock, const std::string& name) {
  return drive_until(t, clock, [&] { return !events_named(t.shell, name).empty(); });
}

// Leaves out the optional fields, which lets the tests see what is sent for them.
const Json kGenerate = {{"request",
                         {{"avatar_path", "/a.png"},
                          {"model_type", "musetalk"},
                          {"audio_source", "tts"},
                          {"tts_text", "你好"},
                          {"output_resolution", "512"}}}};

TEST_F(Jobs, GenerateSucceedsAfterSeveralPolls) {
  // The replies are used in order, one per poll. The 503 must not end the job, and the upper-case
  // "COMPLETED" must, so the final status is matched without regard to case.
  script("/generate/status", R"([{"status":503},
                                 {"json":{"status":"rendering","progress":0.456}},
                                 {"json":{"status":"running","progress":0.125,"message":"渲染中"}},
                                 {"json":{"status":"COMPLETED","progress":1,"video_path":"/v.mp4","duration":3.5}}])");
  auto r = run("dh_generate", kGenerate);
  ASSERT_TRUE(r) << r.error();
  // Resolution and model are repeated from the request. The engine sent no processing time, so it
  // becomes 0.0.
  EXPECT_EQ(
      to_text(*r),
      R"({"video_path":"/v.mp4","duration":3.5,"resolution":"512","model_used":"musetalk","processing_time":0.0})");
  // Four events: one for the submission and one for each readable status, none for the 503. A
  // missing message is made from the progress, with 0.456 rounded to 46%, while the engine's own
  // message is passed on as it is. Progress may go down, here from 0.456 to 0.125.
  EXPECT_EQ(payloads("dh-progress"), (std::vector<std::string>{
                                         R"({"progress":0.0,"message":"任务已提交","status":"queued"})",
                                         R"({"progress":0.456,"message":"生成中... 46%","status":"rendering"})",
                                         R"({"progress":0.125,"message":"渲染中","status":"running"})",
                                         R"({"progress":1.0,"message":"生成中... 100%","status":"COMPLETED"})",
                                     }));
  Json seen = requests();
  // One submission and four polls: nothing is asked after the final status.
  ASSERT_EQ(seen.size(), 5u);
  // The body is compared as text. Fields the caller left out are sent as explicit nulls, in the
  // record's own order.
  EXPECT_EQ(seen[0]["body"],
            R"({"avatar_path":"/a.png","model_type":"musetalk","audio_source":"tts","tts_text":"你好",)"
            R"("tts_voice":null,"audio_path":null,"output_resolution":"512","fps":null})");
  EXPECT_EQ(seen[1]["target"], "/generate/status?task_id=gen-1");
}

TEST_F(Jobs, GenerateEndings) {
  struct Case {
    const char* what;
    const char* submit;  // scripted "/generate" replies
    const char* status;  // scripted "/generate/status" replies
    std::string answer;  // result text, or the error
    bool ok;
  };
  // A failed job's text is the engine's `error`, else its `message`, else a fixed phrase. A
  // finished status without a video path is a failure too. A submission may settle the job by
  // itself, through an error or a finished video, and then needs no poll. The nested reply is
  // described as pairs of text and count, here 100000 brackets each way, and ends the job with the
  // parse error.
  const Case cases[] = {
      {"failure with error", R"([{"json":{"task_id":"a b/c"}}])",
       R"([{"json":{"status":"failed","error":"显存不足","message":"m"}}])", "显存不足", false},
      {"failure with message only", R"([{"json":{"task_id":"t"}}])", R"([{"json":{"status":"Error","message":"m"}}])",
       "m", false},
      {"failure with neither", R"([{"json":{"task_id":"t"}}])", R"([{"json":{"status":"error"}}])", "生成失败", false},
      {"done without a video", R"([{"json":{"task_id":"t"}}])", R"([{"json":{"status":"done"}}])",
       "生成完成但未返回视频路径", false},
      {"submission error", R"([{"json":{"task_id":"t","error":"模型未安装"}}])", "[{}]", "模型未安装", false},
      {"neither task nor video", R"([{"json":{"status":"queued"}}])", "[{}]", "生成任务未返回 task_id 或结果", false},
      {"status past the nesting bound", R"([{"json":{"task_id":"t"}}])",
       R"([{"raw":[["[",100000],["]",100000]]}])",
       "解析响应失败（" + dh::engine_base_url(held_->port) + "/generate/status?task_id=t）: JSON 嵌套超过 512 层", false},
      {"finished at once", R"([{"json":{"video_path":"/now.mp4"}}])", "[{}]",
       R"({"video_path":"/now.mp4","duration":0.0,"resolution":"512","model_used":"musetalk","processing_time":0.0})",
       true},
  };
  for (const auto& c : cases) {
    held_->control.reset();
    script("/generate", c.submit);
    script("/generate/status", c.status);
    auto r = run("dh_generate", kGenerate);
    ASSERT_EQ(bool(r), c.ok) << c.what << ": " << (r ? to_text(*r) : r.error());
    EXPECT_EQ(r ? to_text(*r) : r.error(), c.answer) << c.what;
  }
}

TEST_F(Jobs, GenerateEncodesTheTaskIdAndReportsTheSubmissionError) {
  script("/generate", R"([{"json":{"task_id":"a b/c"}}])");
  script("/generate/status", R"([{"json":{"status":"failed"}}])");
  (void)run("dh_generate", kGenerate);
  // The id comes from the engine and may hold any character. Unencoded, the space and the slash
  // would change the request's target. Entry 0 is the submission, so 1 is the first poll.
  EXPECT_EQ(requests()[1]["target"], "/generate/status?task_id=a%20b%2Fc");

  t.shell.events();
  held_->control.reset();
  script("/generate", R"([{"json":{"task_id":"t","error":"模型未安装"}}])");
  (void)run("dh_generate", kGenerate);
  auto events = payloads("dh-progress");
  // A refused submission must reach listeners of the progress event as well, not only the caller.
  EXPECT_EQ(events.back(), R"({"progress":0.0,"message":"模型未安装","status":"error"})");
}

TEST_F(Jobs, GenerateRequestIsARecordWithSnakeCaseKeys) {
  // The fields inside `request` keep their snake case, unlike top-level arguments such as
  // `modelType`. A camel-case key does not count as its field, so the first required one is
  // reported missing.
  auto r = call(t, "dh_generate", {{"request", {{"avatarPath", "/a"}, {"modelType", "m"}, {"audioSource", "tts"}}}});
  EXPECT_EQ(r.error(), "invalid args `request` for command `dh_generate`: missing field `avatar_path`");
  r = call(t, "dh_generate",
           {{"request", {{"avatar_path", "/a"}, {"model_type", "m"}, {"audio_source", "tts"}, {"fps", "25"}}}});
  EXPECT_EQ(r.error(), "invalid args `request` for command `dh_generate`: invalid type: string \"25\", expected u32");
  // Arguments are checked before anything is sent, so a bad request never reaches the engine.
  EXPECT_EQ(requests().size(), 0u);
}

TEST_F(Jobs, GenerateDeadline) {
  script("/generate/status", R"([{"status":503}])");
  auto future = call_async(t, "dh_generate", kGenerate);
  // Two requests mean that the submission was answered and polling has begun, so the jump below
  // hits the polling loop and not the submission.
  ASSERT_TRUE(drive_until(t, clock, [&] { return requests().size() >= 2; }));
  // Some seconds have already passed while driving, so a jump of the full limit is certain to go
  // past the deadline.
  clock.advance(std::chrono::seconds(3600));
  t.runtime.clock_moved();
  ASSERT_TRUE(drive(t, clock, future));
  EXPECT_EQ(future.get().error(), "数字人生成超时（已等待 3600 秒）");
  EXPECT_EQ(payloads("dh-progress").back(), R"({"progress":0.0,"message":"生成超时","status":"error"})");
  EXPECT_EQ(payloads("dh-progress").size(), 2u) << "failed status requests emit nothing";
}

TEST_F(Jobs, DownloadByTaskIdAndByModelType) {
  // The first reply has no message and gets one made from its progress, 0.5 giving 50%. The second
  // ends the download whatever the case of "InStalled"; its `model_type` replaces the requested
  // one in the event, and its missing progress becomes 0.0.
  script("/models/download/status", R"([{"json":{"status":"downloading","progress":0.5}},
                                        {"json":{"status":"InStalled","model_type":"other","message":"好了"}}])");
  auto r = run("dh_download_model", {{"modelType", "muse talk"}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(to_text(*r), "null");
  EXPECT_EQ(payloads("dh-download-progress"),
            (std::vector<std::string>{
                R"({"model_type":"muse talk","progress":0.0,"message":"开始下载","status":"downloading"})",
                R"({"model_type":"muse talk","progress":0.5,"message":"下载中... 50%","status":"downloading"})",
                R"({"model_type":"other","progress":0.0,"message":"好了","status":"InStalled"})",
            }));
  Json seen = requests();
  EXPECT_EQ(seen[0]["body"], R"({"model_type":"muse talk"})");
  EXPECT_EQ(seen[1]["target"], "/models/download/status?task_id=dl-1");

  held_->control.reset();
  // Without a task id in the reply, the job asks for its status by model name instead, encoded for
  // the query.
  script("/models/download", R"([{"json":{}}])");
  script("/models/download/status", R"([{"json":{"status":"error"}}])");
  r = run("dh_download_model", {{"modelType", "muse talk"}});
  EXPECT_EQ(r.error(), "模型 muse talk 下载失败");
  EXPECT_EQ(requests()[1]["target"], "/models/download/status?model_type=muse%20talk");
  // Resetting the engine leaves the shell's events alone, so the first run's three are still at 0
  // to 2 and this is the second run's first. As the engine sent no message, the text is built from
  // the model's name.
  EXPECT_EQ(payloads("dh-download-progress")[3],
            R"({"model_type":"muse talk","progress":0.0,"message":"开始下载模型: muse talk","status":"downloading"})");
}

TEST_F(Jobs, DownloadDeadline) {
  // A connection closed without an answer is treated like a failed status request: the job keeps
  // asking until its deadline.
  script("/models/download/status", R"([{"close":true}])");
  auto future = call_async(t, "dh_download_model", {{"modelType", "hallo2"}});
  ASSERT_TRUE(drive_until(t, clock, [&] { return requests().size() >= 2; }));
  clock.advance(std::chrono::seconds(7200));
  t.runtime.clock_moved();
  ASSERT_TRUE(drive(t, clock, future));
  EXPECT_EQ(future.get().error(), "模型 hallo2 下载超时（已等待 7200 秒）");
  EXPECT_EQ(payloads("dh-download-progress").back(),
            R"({"model_type":"hallo2","progress":0.0,"message":"下载超时","status":"error"})");
}

TEST_F(Jobs, PipelineRunRepliesAndThePollerReports) {
  // Seven replies, each testing one rule. Only the exact words "completed" and "failed" end a
  // pipeline, so "Completed" and "error" are reported as progress and polling goes on. This is
  // stricter than the generation and download jobs, which ignore case.
  script("/pipeline/status", R"([{"status":500},
                                 {"json":{"status":"running","global_progress":45,"current_stage":"tts_synthesis","message":"合成中"}},
                                 {"json":{"status":"running","global_progress":45.5}},
                                 {"json":{"status":"Completed","global_progress":-3,"current_stage":7}},
                                 {"json":["not an object"]},
                                 {"json":{"status":"error"}},
                                 {"json":{"status":"completed","global_progress":100,"result":{"z":1,"a":2}}}])");
  const Json request = {{"request", {{"script", "你好"}, {"avatar_path", ""}, {"extra_params", nullptr}}}};
  auto r = call(t, "dh_pipeline_run", request);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(to_text(*r), R"({"task_id":"pipe-1","status":"queued","message":"管线任务已提交"})");
  ASSERT_TRUE(wait_for_event(t, clock, "dh-pipeline-done"));
  // The 500 gives no event and the other six replies one each. Progress has to be a whole number:
  // 45.5 turns into 0, while -3 passes unchanged. A stage that is not text, like 7, becomes empty,
  // and a reply that is no object yields the defaults throughout.
  EXPECT_EQ(payloads("dh-pipeline-progress"),
            (std::vector<std::string>{
                R"({"task_id":"pipe-1","status":"running","progress":45,"stage":"tts_synthesis","message":"合成中"})",
                R"({"task_id":"pipe-1","status":"running","progress":0,"stage":"","message":""})",
                R"({"task_id":"pipe-1","status":"Completed","progress":-3,"stage":"","message":""})",
                R"({"task_id":"pipe-1","status":"","progress":0,"stage":"","message":""})",
                R"({"task_id":"pipe-1","status":"error","progress":0,"stage":"","message":""})",
                R"({"task_id":"pipe-1","status":"completed","progress":100,"stage":"","message":""})",
            }));
  // The result is passed on whole, with its keys sorted: `z` came first from the engine and `a`
  // comes first here.
  EXPECT_EQ(
      payloads("dh-pipeline-done"),
      (std::vector<std::string>{R"({"task_id":"pipe-1","status":"completed","result":{"a":2,"z":1},"error":null})"}));
  Json seen = requests();
  // An optional field given as null and one left out are sent alike. An empty `avatar_path` is
  // valid; only a missing one is refused.
  EXPECT_EQ(seen[0]["body"],
            R"({"script":"你好","avatar_path":"","voice":null,"tts_rate":null,"tts_volume":null,"tts_pitch":null,)"
            R"("provider_id":null,"model_name":null,"resolution":null,"enable_script_optimization":null,)"
            R"("script_style":null,"llm_api_key":null,"add_watermark":null,"add_subtitles":null,"extra_params":null})");
  EXPECT_EQ(seen[1]["target"], "/pipeline/status?task_id=pipe-1");
}

TEST_F(Jobs, PipelineFailedEndsWithItsError) {
  script("/pipeline/run", R"([{"json":{"task_id":"a&b c","status":"queued","message":""}}])");
  // The error is an object here, to show that it is forwarded as it came and not turned into text.
  script("/pipeline/status", R"([{"json":{"status":"failed","error":{"code":7}}}])");
  // The first event may come before the run's reply; both are awaited.
  auto future = call_async(t, "dh_pipeline_run", {{"request", {{"script", "s"}, {"avatar_path", "/a"}}}});
  ASSERT_TRUE(wait_for_event(t, clock, "dh-pipeline-done"));
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  ASSERT_TRUE(future.get());
  EXPECT_EQ(payloads("dh-pipeline-done"),
            (std::vector<std::string>{R"({"task_id":"a&b c","status":"failed","result":null,"error":{"code":7}})"}));
  // An unencoded `&` would end the parameter early, and the engine would be asked about task "a".
  EXPECT_EQ(requests()[1]["target"], "/pipeline/status?task_id=a%26b%20c");

  auto cancel = call(t, "dh_pipeline_cancel", {{"taskId", "a&b c"}});
  ASSERT_TRUE(cancel) << cancel.error();
  EXPECT_EQ(to_text(*cancel), R"({"success":true,"task_id":"a&b c"})");
  Json last = requests().back();
  EXPECT_EQ(last["method"], "POST");
  // The cancel carries its id in the query as well, with the same encoding, and sends an empty
  // body.
  EXPECT_EQ(last["target"], "/pipeline/cancel?task_id=a%26b%20c");
  EXPECT_EQ(last["body"], "");
}

// Nesting that would overflow the stack in key sorting, copies and the writer
// is refused as the reply is read: the status cycle fails as an unreadable
// reply does, the cancel fails with the text, and the program goes on.
// A reply past the bounds is the engine's answer, and asking again brings the same: the job ends
// with its text at once instead of asking until its deadline.
TEST_F(Jobs, RepliesNestedTooDeepAreRefusedAndTheProgramGoesOn) {
  // The pieces join into an object whose `result` is nested 100000 deep. The second reply would
  // complete the job if the poller asked again, so a done event would reveal a retry.
  script("/pipeline/status",
         R"([{"raw":[["{\"status\":\"completed\",\"result\":",1],["[",100000],["]",100000],["}",1]]},
           {"json":{"status":"completed","result":{"video_path":"/v.mp4"}}}])");
  script("/pipeline/cancel", R"([{"raw":[["[",100000],["]",100000]]}])");
  const std::string base = dh::engine_base_url(held_->port);

  ASSERT_TRUE(call(t, "dh_pipeline_run", {{"request", {{"script", "s"}, {"avatar_path", "/a"}}}}));
  ASSERT_TRUE(wait_for_event(t, clock, "dh-pipeline-error"));
  EXPECT_EQ(payloads("dh-pipeline-error"),
            (std::vector<std::string>{R"({"task_id":"pipe-1","error":"解析响应失败（)" + base +
                                      R"(/pipeline/status?task_id=pipe-1）: JSON 嵌套超过 512 层"})"}));
  EXPECT_TRUE(payloads("dh-pipeline-progress").empty()) << "the refused reply reports no progress";
  EXPECT_TRUE(payloads("dh-pipeline-done").empty());
  std::this_thread::sleep_for(100ms);
  // The run and one status request, nothing more.
  EXPECT_EQ(requests().size(), 2u) << "the poller asks no more";

  auto cancel = call(t, "dh_pipeline_cancel", {{"taskId", "pipe-1"}});
  EXPECT_EQ(cancel ? to_text(*cancel) : cancel.error(),
            "解析响应失败（" + base + "/pipeline/cancel?task_id=pipe-1）: JSON 嵌套超过 512 层");
  // A stack overflow would have taken down the whole test process, so a normal answer afterwards
  // shows that the program survived.
  auto health = call(t, "dh_health_check");
  ASSERT_TRUE(health) << health.error();
  EXPECT_EQ(*health, Json(true));
}

TEST_F(Jobs, PipelineStatusFailingEveryCycleReportsOnlyTheDeadline) {
  script("/pipeline/status", R"([{"status":500}])");
  ASSERT_TRUE(call(t, "dh_pipeline_run", {{"request", {{"script", "s"}, {"avatar_path", "/a"}}}}));
  // Five requests are the run and at least four failed polls, enough to see that repeated failures
  // neither end the job nor emit anything.
  ASSERT_TRUE(drive_until(t, clock, [&] { return requests().size() >= 5; }));
  EXPECT_TRUE(t.shell.events().empty());
  clock.advance(std::chrono::seconds(3600));
  t.runtime.clock_moved();
  ASSERT_TRUE(wait_for_event(t, clock, "dh-pipeline-error"));
  EXPECT_EQ(payloads("dh-pipeline-error"),
            (std::vector<std::string>{R"({"task_id":"pipe-1","error":"管线任务超时"})"}));
  // Counts events of every name, so no done or progress event may come along with the error.
  EXPECT_EQ(t.shell.events().size(), 1u);
}

// A cancel the engine took ends that task's poller: no more status requests,
// events or deadline; a refused one, and other tasks' pollers, go on.
TEST_F(Jobs, CancelEndsOnlyTheCancelledTasksPoller) {
  // A single scripted reply keeps being served, so both pollers report "running" for as long as
  // they are alive.
  script("/pipeline/status", R"([{"json":{"status":"running","global_progress":5}}])");
  const Json request = {{"request", {{"script", "s"}, {"avatar_path", ""}}}};
  ASSERT_TRUE(call(t, "dh_pipeline_run", request));
  ASSERT_TRUE(call(t, "dh_pipeline_run", request));
  // Both tasks emit the same event names, so they are told apart by the id in the payload. Each
  // comparison adds 0 or 1.
  auto of_task = [&](const std::string& event, const std::string& task) {
    std::size_t n = 0;
    for (const auto& e : events_named(t.shell, event)) n += e.payload["task_id"] == task;
    return n;
  };
  auto polls_of = [&](const std::string& task) {
    std::size_t n = 0;
    for (const auto& r : requests()) n += r["target"] == "/pipeline/status?task_id=" + task;
    return n;
  };
  ASSERT_TRUE(drive_until(t, clock, [&] { return of_task("dh-pipeline-progress", "pipe-1") >= 2; }));

  script("/pipeline/cancel", R"([{"status":500}])");
  auto refused = call(t, "dh_pipeline_cancel", {{"taskId", "pipe-1"}});
  EXPECT_TRUE(refused.error().starts_with("服务返回错误（POST 500")) << refused.error();
  const auto before_refused = of_task("dh-pipeline-progress", "pipe-1");
  // A new report after the refusal proves that the first task's poller is still alive.
  ASSERT_TRUE(drive_until(t, clock, [&] { return of_task("dh-pipeline-progress", "pipe-1") > before_refused; }));

  script("/pipeline/cancel", "[{}]");
  ASSERT_TRUE(call(t, "dh_pipeline_cancel", {{"taskId", "pipe-1"}}));
  // Taken as soon as the cancel has answered. From here the first task's count must stay the same,
  // so the cancel may return only once no report can follow.
  const auto events_at_cancel = of_task("dh-pipeline-progress", "pipe-1");
  const auto polls_at_cancel = polls_of("pipe-1");
  const auto other_at_cancel = of_task("dh-pipeline-progress", "pipe-2");
  // Three more reports from the other task let several poll intervals pass, in which a surviving
  // first poller would have shown itself.
  ASSERT_TRUE(drive_until(t, clock, [&] { return of_task("dh-pipeline-progress", "pipe-2") >= other_at_cancel + 3; }));
  EXPECT_EQ(of_task("dh-pipeline-progress", "pipe-1"), events_at_cancel);
  EXPECT_LE(polls_of("pipe-1"), polls_at_cancel + 1) << "at most the request in flight at the cancel";

  // Takes both tasks past their deadline. Only the second may report it, since a cancelled poller
  // must not leave its timeout behind.
  clock.advance(std::chrono::seconds(3600));
  t.runtime.clock_moved();
  ASSERT_TRUE(wait_for_event(t, clock, "dh-pipeline-error"));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(payloads("dh-pipeline-error"),
            (std::vector<std::string>{R"({"task_id":"pipe-2","error":"管线任务超时"})"}));
}

// A report that hangs (its event held up, as a result on a hung mount once
// held it) holds up the cancel of its own task only: meanwhile a run starts
// and another task's cancel answers.
TEST_F(Jobs, AHangingReportHoldsUpOnlyItsOwnTasksCancel) {
  // Each poller ends with its first report (or, cancelled, before it), so none outlives the test.
  script("/pipeline/status", R"([{"json":{"status":"completed","global_progress":100,"result":{}}}])");
  script("/pipeline/cancel", "[{}]");
  std::promise<void> reporting, go_on;
  auto going = go_on.get_future().share();
  // A `once_flag` cannot be copied, while the hook must be copyable to be stored as a
  // `std::function`, so the flag is shared through a pointer. It limits the blocking to the first
  // report; setting the promise again would throw.
  auto first = std::make_shared<std::once_flag>();
  t.shell.before_emit = [&reporting, going, first](std::string_view event, const Json& payload) {
    if (event == "dh-pipeline-progress" && payload["task_id"] == "pipe-1")
      std::call_once(*first, [&] {
        reporting.set_value();
        going.wait();
      });
  };
  // Frees the blocked report even when an assertion leaves the test early; without it the waiting
  // thread would never finish. `done` guards against a second `set_value`, which would throw when
  // the destructor runs after `now`.
  struct Release {
    std::promise<void>& go_on;
    bool done = false;
    void now() {
      if (!std::exchange(done, true)) go_on.set_value();
    }
    ~Release() { now(); }
  } release{go_on};
  const Json request = {{"request", {{"script", "s"}, {"avatar_path", ""}}}};

  ASSERT_TRUE(call(t, "dh_pipeline_run", request));
  // Only once the report is known to be hanging does the cancel start, otherwise the two could
  // pass each other.
  ASSERT_EQ(reporting.get_future().wait_for(10s), std::future_status::ready);
  auto held_cancel = call_async(t, "dh_pipeline_cancel", {{"taskId", "pipe-1"}});
  // The engine must have received the cancel before the wait below means anything; until then an
  // unfinished cancel could simply be one not yet sent.
  ASSERT_TRUE(eventually([&] {
    for (const auto& r : requests())
      if (r["target"] == "/pipeline/cancel?task_id=pipe-1") return true;
    return false;
  }));
  std::this_thread::sleep_for(100ms);  // past the engine's answer, into the wait for the report
  // The short limit turns a lock shared by all tasks into a quick failure: the run would then wait
  // for the first task's report.
  auto second = call(t, "dh_pipeline_run", request, 5s);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ((*second)["task_id"], "pipe-2");
  auto other_cancel = call(t, "dh_pipeline_cancel", {{"taskId", "pipe-2"}}, 5s);
  EXPECT_TRUE(other_cancel) << other_cancel.error();
  EXPECT_EQ(held_cancel.wait_for(0s), std::future_status::timeout) << "its own cancel waits for the report";

  release.now();
  ASSERT_EQ(held_cancel.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(held_cancel.get());
  std::size_t done_first = 0;
  for (const auto& e : events_named(t.shell, "dh-pipeline-done")) done_first += e.payload["task_id"] == "pipe-1";
  // The cancel waits for the report but does not take it back, so the completed run still gives
  // its done event, exactly once.
  EXPECT_EQ(done_first, 1u) << "the report under way when the cancel came ended first";
}

TEST_F(Jobs, PipelineRequestRecord) {
  auto r = call(t, "dh_pipeline_run", {{"request", {{"script", "s"}}}});
  EXPECT_EQ(r.error(), "invalid args `request` for command `dh_pipeline_run`: missing field `avatar_path`");
  r = call(t, "dh_pipeline_run", {{"request", {{"script", "s"}, {"avatar_path", "/a"}, {"add_watermark", "no"}}}});
  EXPECT_EQ(r.error(),
            "invalid args `request` for command `dh_pipeline_run`: invalid type: string \"no\", expected a boolean");
  // The engine's reply is checked as strictly as the caller's request: without `message` it cannot
  // be read, the run fails, and no task may be polled.
  script("/pipeline/run", R"([{"json":{"task_id":"t","status":"queued"}}])");
  r = call(t, "dh_pipeline_run", {{"request", {{"script", "s"}, {"avatar_path", "/a"}}}});
  EXPECT_TRUE(r.error().starts_with("解析响应失败（")) << r.error();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(requests().size(), 1u) << "no poller starts";
}

// Jobs belong to the engine run they were started on: when it dies they end
// at once, and they never poll the engine started after it.
TEST(EngineJobs, KilledEngineEndsEveryJobOfItsRun) {
  // Uses an engine of its own, because killing the suite's shared one would break the tests after
  // it. It is declared before the app so that it outlives it.
  HeldEngine engine;
  TestApp t;  // real time: the poll interval is a second
  dh::register_engine_state(t.app, engine.service);
  engine.control.script("/pipeline/status", Json::parse(R"([{"json":{"status":"running","global_progress":5}}])"));
  engine.control.script("/generate/status", Json::parse(R"([{"json":{"status":"running","progress":0.1}}])"));
  engine.control.script("/generate", Json::parse(R"([{"json":{"status":"queued","task_id":"g1"}}])"));
  auto run = call(t, "dh_pipeline_run", {{"request", {{"script", "a"}, {"avatar_path", ""}}}});
  ASSERT_TRUE(run) << run.error();
  const std::string task = (*run)["task_id"].get<std::string>();
  auto generation = call_async(t, "dh_generate", kGenerate);
  // Both jobs must have reported once before the kill, or the test might only show a failed
  // submission.
  ASSERT_TRUE(eventually([&] { return !events_named(t.shell, "dh-pipeline-progress").empty(); }));
  ASSERT_TRUE(eventually([&] { return !events_named(t.shell, "dh-progress").empty(); })) << "generation submitted";

  ::kill(engine.control.engine_pid(), SIGKILL);
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventually([&] { return !events_named(t.shell, "dh-pipeline-error").empty(); }, 5s));
  EXPECT_LT(std::chrono::steady_clock::now() - killed, 3s) << "within a poll interval or two";
  EXPECT_EQ(to_text(events_named(t.shell, "dh-pipeline-error")[0].payload),
            R"({"task_id":")" + task + R"(","error":"数字人引擎已停止，任务已中断"})");
  ASSERT_EQ(generation.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(generation.get().error(), "数字人引擎已停止，任务已中断");

  // A new engine on the same port is never asked about the old run's tasks.
  ASSERT_TRUE(dh::start_engine(*engine.service, stand_in_site(engine.dir.path), engine.clock));
  // Forgets the requests made so far, so whatever is recorded afterwards was sent to the new
  // engine.
  engine.control.reset();
  // Two and a half seconds cover two poll intervals, so a job left over from the old run would
  // have asked at least once.
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(to_text(engine.control.requests()), "[]");
  EXPECT_EQ(events_named(t.shell, "dh-pipeline-error").size(), 1u);
}

}  // namespace
}  // namespace pelkin::testing

namespace pelkin::testing {
namespace {

// Only a completed run's video becomes playable through the media address.
TEST_F(Jobs, CompletedVideoIsAdmittedForPlaying) {
  std::string dir = ::testing::TempDir();
  std::string done_video = dir + "/done.mp4", failed_video = dir + "/failed.mp4";
  // The length is given because the text begins with a zero byte, at which a plain C string would
  // end. The literal is split because a hex escape takes every hex digit after it, so `\x18` would
  // swallow the `f`. The size is 4 + 8 + 4 = 16.
  const std::string mp4_head(
      "\0\0\0\x18"
      "ftypisom\0\0\x02\0",
      16);
  // The unnamed stream is closed at the end of its statement, so the file is complete before the
  // engine reports it.
  std::ofstream(done_video) << mp4_head;
  std::ofstream(failed_video) << mp4_head;
  Json replies = Json::array({Json{{"json", {{"status", "failed"}, {"result", {{"video_path", failed_video}}}}}}});
  held_->control.script("/pipeline/status", replies);
  ASSERT_TRUE(call(t, "dh_pipeline_run", {{"request", {{"script", "a"}, {"avatar_path", ""}}}}));
  ASSERT_TRUE(wait_for_event(t, clock, "dh-pipeline-done"));
  // The file has the same content as the other one and its path was reported, so the failed status
  // is the only reason for the refusal.
  EXPECT_FALSE(t.media.open(failed_video));

  replies[0]["json"] = {{"status", "completed"}, {"result", {{"video_path", done_video}}}};
  held_->control.script("/pipeline/status", replies);
  ASSERT_TRUE(call(t, "dh_pipeline_run", {{"request", {{"script", "a"}, {"avatar_path", ""}}}}));
  // The failed run's event is still recorded, so the second one has to be awaited by count.
  ASSERT_TRUE(drive_until(t, clock, [&] { return events_named(t.shell, "dh-pipeline-done").size() == 2; }));
  EXPECT_TRUE(t.media.open(done_video));

  // Whatever else the engine reports as its video is never served.
  std::string text_video = dir + "/notes.mp4";
  // The name ends in .mp4 but the content is plain text, so a check of the extension alone would
  // let it through.
  std::ofstream(text_video) << "root:x:0:0:root:/root:/bin/bash";
  for (const std::string& reported : {std::string("/proc/self/environ"), std::string("/etc/shadow"), text_video}) {
    replies[0]["json"] = {{"status", "completed"}, {"result", {{"video_path", reported}}}};
    held_->control.script("/pipeline/status", replies);
    // Counted before the run starts, since an event already recorded would otherwise end the wait
    // before this path was handled.
    const auto before = events_named(t.shell, "dh-pipeline-done").size();
    ASSERT_TRUE(call(t, "dh_pipeline_run", {{"request", {{"script", "a"}, {"avatar_path", ""}}}}));
    ASSERT_TRUE(drive_until(t, clock, [&] { return events_named(t.shell, "dh-pipeline-done").size() == before + 1; }));
    EXPECT_FALSE(t.media.open(reported)) << reported;
  }
}

}  // namespace
}  // namespace pelkin::testing
