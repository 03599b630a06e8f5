/*
 * Checks the TRY macro, which yields a success's value or returns its error from the enclosing
 * function. Small helpers that succeed or fail on demand stand in for real steps. They are called
 * inside lambdas, since TRY needs a function whose return type can carry the error, which a test
 * body lacks.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json.h"

namespace pelkin {
namespace {

Result<std::unique_ptr<int>> boxed(int value) { return std::make_unique<int>(value); }

// Each step is recorded, so a test sees which ran after a failure.
Status step(std::vector<std::string>& ran, std::string name, bool ok) {
  // Recorded before the outcome is decided, so a failing step is listed too: when "first" fails,
  // `ran` is {"first"}.
  ran.push_back(name);
  if (!ok) return fail(name + " failed");
  return done();
}

Result<std::string> text(bool ok) {
  if (!ok) return fail("no text: 原因");
  return std::string("value");
}

TEST(Try, SuccessYieldsTheValueMovedOut) {
  int* inside = nullptr;
  auto unbox = [&]() -> Result<std::unique_ptr<int>> {
    auto r = boxed(7);
    // The address is noted before the move; finding it again afterwards proves that the same box
    // came through.
    inside = r->get();
    // A move-only value: copying would not compile, and the box stays the same.
    std::unique_ptr<int> value = TRY(std::move(r));
    return value;
  };
  auto r = unbox();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get(), inside);
  EXPECT_EQ(**r, 7);
}

TEST(Try, FailureReturnsTheErrorUnchangedFromAnyResultType) {
  // TRY is an expression, so its value can be used on the spot; "value" gives 5.
  auto length = [](bool ok) -> Result<std::size_t> { return TRY(text(ok)).size(); };
  auto as_json = [](bool ok) -> Outcome { return Json(TRY(text(ok))); };
  auto as_status = [](bool ok) -> Status {
    TRY(text(ok));
    return done();
  };
  EXPECT_EQ(*length(true), 5u);
  EXPECT_EQ(*as_json(true), Json("value"));
  EXPECT_TRUE(as_status(true));
  EXPECT_EQ(length(false).error(), "no text: 原因");
  EXPECT_EQ(as_json(false).error(), "no text: 原因");
  EXPECT_EQ(as_status(false).error(), "no text: 原因");
}

TEST(Try, StatusStepsStopAtTheFirstFailure) {
  struct Case {
    bool first, second;
    std::vector<std::string> ran;
    std::string error;  // empty: the steps all succeed
  };
  const Case cases[] = {
      {true, true, {"first", "second"}, ""},
      {true, false, {"first", "second"}, "second failed"},
      {false, true, {"first"}, "first failed"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, or the steps of earlier rows would be counted in.
    std::vector<std::string> ran;
    auto steps = [&]() -> Result<int> {
      TRY(step(ran, "first", c.first));
      TRY(step(ran, "second", c.second));
      return 1;
    };
    auto r = steps();
    EXPECT_EQ(ran, c.ran);
    if (c.error.empty())
      EXPECT_TRUE(r) << r.error();
    else
      EXPECT_EQ(r ? "" : r.error(), c.error);
  }
}

}  // namespace
}  // namespace pelkin
