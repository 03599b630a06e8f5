/*
 * Runs small tasks on Runtime and WorkerPool and checks when, where and in what order they run.
 * Futures carry signals between workers and tests: a shared gate holds workers in place, a wait of
 * seconds expects an event, and a wait of 100 ms expects none. Timer tests move a manual clock by
 * hand and call clock_moved after each step, so that the runtime looks again at what is due.
 */
#include "lib/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "lib/reply.h"
#include "lib/worker_pool.h"
#include "support/fake_shell.h"

namespace pelkin {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, QuickTaskIsNotDelayedBySlowOnes) {
  SteadyClock clock;
  Runtime runtime(clock);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  for (int i = 0; i < 64; ++i) runtime.spawn([gate] { gate.wait(); });  // every worker held
  std::promise<void> quick;
  runtime.spawn([&] { quick.set_value(); });
  // The gate is still shut, so the quick task can finish only on a thread that none of the 64
  // others holds.
  EXPECT_EQ(quick.get_future().wait_for(5s), std::future_status::ready);
  release.set_value();
}

TEST(WorkerPool, BeyondItsBoundTasksWaitInOrder) {
  WorkerPool pool(2);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::mutex mutex;
  std::vector<int> order;
  for (int i = 0; i < 2; ++i) pool.spawn([gate] { gate.wait(); });
  for (int i = 0; i < 5; ++i)
    pool.spawn([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
  // Gives a third worker, if the pool wrongly started one, time to run a queued task.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(pool.worker_count(), 2u);
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(order.empty()) << "both workers are held";
  }
  release.set_value();
  // Polls for up to 500 x 10 ms = 5 s. The lock is released before each sleep, or the tasks could
  // not add their numbers.
  for (int waited = 0; waited < 500; ++waited) {
    {
      std::lock_guard lock(mutex);
      if (order.size() == 5) break;
    }
    std::this_thread::sleep_for(10ms);
  }
  std::lock_guard lock(mutex);
  ASSERT_EQ(order.size(), 5u);
  // Tasks 0 and 1 may be taken together and reach the mutex in either order.
  EXPECT_LE(order[0], 1);  // two workers take the queue from its front
}

TEST(Runtime, TimersFollowTheClockAndCanBeCancelled) {
  testing::ManualClock clock;
  Runtime runtime(clock);
  std::promise<void> fired;
  std::atomic<bool> cancelled_ran{false};
  runtime.after(1000ms, [&] { fired.set_value(); });
  auto id = runtime.after(500ms, [&] { cancelled_ran = true; });
  EXPECT_TRUE(runtime.cancel(id));
  auto future = fired.get_future();
  EXPECT_EQ(future.wait_for(100ms), std::future_status::timeout);
  // One millisecond short of the first timer but well past the cancelled one, which would have run
  // by now.
  clock.advance(999ms);
  runtime.clock_moved();
  EXPECT_EQ(future.wait_for(100ms), std::future_status::timeout);
  clock.advance(1ms);
  runtime.clock_moved();
  EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(cancelled_ran);
  EXPECT_FALSE(runtime.cancel(id));
}

TEST(Runtime, TimersOnAPoolRunOnItsWorkersInTheirOrder) {
  testing::ManualClock clock;
  Runtime runtime(clock);
  WorkerPool pool(4);
  std::promise<void> first, second;
  runtime.after(1000ms, pool, [&] { first.set_value(); });
  runtime.after(2000ms, pool, [&] { second.set_value(); });  // later than the one waited for
  auto first_fired = first.get_future(), second_fired = second.get_future();
  clock.advance(1000ms);
  runtime.clock_moved();
  EXPECT_EQ(first_fired.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(second_fired.wait_for(100ms), std::future_status::timeout);
  clock.advance(1000ms);
  runtime.clock_moved();
  EXPECT_EQ(second_fired.wait_for(5s), std::future_status::ready);
  // The first timer's worker is idle again when the second comes due, so the pool needs no other,
  // though it may have four.
  EXPECT_EQ(pool.worker_count(), 1u);
  EXPECT_EQ(runtime.worker_count(), 0u) << "no shared worker ran them";
}

TEST(Runtime, FailingTaskIsReportedAndItsCallAnswered) {
  testing::TestApp t;
  std::promise<Outcome> answer;
  Reply reply([&](Outcome o) { answer.set_value(std::move(o)); });
  ::testing::internal::CaptureStderr();
  // The Reply is moved, not copied: a copy kept by the test would outlive the task, and the wait
  // for the answer would never end.
  t.runtime.spawn([reply = std::move(reply)] {
    (void)reply;
    fatal("task failed");
  });
  auto outcome = answer.get_future().get();  // the Reply's last copy is dropped unanswered
  // Read straight after the answer, so the failure must be reported before the task and its Reply
  // are dropped.
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(outcome);
  EXPECT_NE(err.find(":\ntask failed\n\n请截图反馈给开发者。"), std::string::npos) << err;
}

}  // namespace
}  // namespace pelkin
