/*
 * Registers two values of one type in turn and checks that the second is refused and the first
 * stays in place.
 */
#include "lib/state_registry.h"

#include <gtest/gtest.h>

namespace pelkin {
namespace {

struct Counter {
  int value;
};

TEST(StateRegistry, RegisteredOnceByTypeAndNeverReplaced) {
  StateRegistry states;
  EXPECT_EQ(states.find<Counter>(), nullptr);
  EXPECT_TRUE(states.manage(std::make_shared<Counter>(Counter{1})));
  EXPECT_FALSE(states.manage(std::make_shared<Counter>(Counter{2})));
  EXPECT_EQ(states.get<Counter>().value, 1);
}

}  // namespace
}  // namespace pelkin
