/*
 * Sends event commands through the page-call handler, as a page would, and compares the text of
 * each reply. The helper waits for the reply and flattens a result or an error to one string. All
 * cases run in order against one TestApp, so listeners registered by one case are still there for
 * the next and can be counted at the end.
 */
#include <gtest/gtest.h>

#include <future>

#include "app/page_calls.h"
#include "support/fake_shell.h"
#include "support/program_commands.h"

namespace pelkin {
namespace {

// Blocks until the command is answered, which also keeps the promise alive for the callback that
// refers to it. A result comes back as JSON text, an error as its bare message.
std::string answer(testing::TestApp& t, const std::string& command, Json args) {
  std::promise<Outcome> answer;
  Reply reply([&](Outcome o) { answer.set_value(std::move(o)); });
  handle_page_call(testing::program_commands(), t.app, PageCall{"main", command, std::move(args), true}, reply);
  auto r = answer.get_future().get();
  return r ? to_text(*r) : r.error();
}

// Ids the page sends as JSON numbers are 32-bit unsigned: anything else is
// refused, naming the argument, rather than cast.
TEST(PluginCommands, IdsMustBeWhole32BitNumbers) {
  testing::TestApp t;
  const std::string listen_refusal = "invalid args `handler` for command `plugin:event|listen`: ";
  // The order matters: the last case removes the listener that the first one added. A plain cast
  // would turn 4294967296 into 0 and -1 into 4294967295, both of which look like valid ids.
  const struct Case {
    const char* command;
    Json args;
    std::string expected;
  } cases[] = {
      {"plugin:event|listen", {{"event", "e"}, {"handler", 7}}, "7"},
      {"plugin:event|listen", {{"event", "e"}, {"handler", 4294967295u}}, "4294967295"},
      {"plugin:event|listen",
       {{"event", "e"}, {"handler", 4294967296u}},
       listen_refusal + "invalid value: integer `4294967296`, expected u32"},
      {"plugin:event|listen",
       {{"event", "e"}, {"handler", -1}},
       listen_refusal + "invalid value: integer `-1`, expected u32"},
      {"plugin:event|listen",
       {{"event", "e"}, {"handler", 1e300}},
       listen_refusal + "invalid type: floating point `1e+300`, expected u32"},
      {"plugin:event|listen",
       {{"event", "e"}, {"handler", 2.5}},
       listen_refusal + "invalid type: floating point `2.5`, expected u32"},
      {"plugin:event|unlisten",
       {{"eventId", -7}},
       "invalid args `eventId` for command `plugin:event|unlisten`: invalid value: integer `-7`, expected u32"},
      {"plugin:event|unlisten",
       {{"eventId", 0.5}},
       "invalid args `eventId` for command `plugin:event|unlisten`: invalid type: floating point `0.5`, expected u32"},
      {"plugin:event|unlisten", {{"eventId", 7}}, "null"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer(t, c.command, c.args), c.expected) << c.command << " " << to_text(c.args);
  // Had a refused call still registered something, there would be more than one listener here.
  auto left = t.events.listeners("e");
  ASSERT_EQ(left.size(), 1u) << "only the accepted ids were registered, and 7 is gone again";
  EXPECT_EQ(left[0].id, 4294967295u);
}

}  // namespace
}  // namespace pelkin
