/*
 * Checks that command arguments are read by type and that bad input comes back as an error text.
 * One table drives the getters: the start of a case's name picks the getter in decode, and its
 * result or error is compared as text. Separate tests cover record arguments, whose reader errors
 * are wrapped with the key and command, and parse_json.
 */
#include "lib/command_args.h"

#include <gtest/gtest.h>

namespace pelkin {
namespace {

struct ArgCase {
  // The part before the first underscore selects the getter, and the whole is the gtest case name,
  // so it must be unique and hold only letters, digits and underscores.
  const char* name;
  const char* args;
  const char* expected;  // result as JSON text, or the error text
};

// gtest finds this through the namespace of ArgCase, so the two must stay together; otherwise a
// failure prints the struct's raw bytes.
void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

Result<Json> decode(const CommandArgs& a, std::string_view kind) {
  if (kind == "text") return Json(TRY(a.text("k")));
  if (kind == "number") return Json(TRY(a.number("k")));
  if (kind == "value") return a.value("k");
  // Any other kind lands here, so a misspelt prefix would be tested as optional text. A missing
  // key and null both give <absent>, but a wrong type such as false is still an error.
  auto text = TRY(a.optional_text("k"));
  return text ? Json(*text) : Json("<absent>");
}

class ArgumentKinds : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ArgumentKinds, DecodeOrReject) {
  const auto& c = GetParam();
  std::string kind = std::string(c.name).substr(0, std::string(c.name).find('_'));
  CommandArgs args("cmd", Json::parse(c.args));
  auto r = decode(args, kind);
  // JSON text shows the type too: 30 comes back as 30.0 because it was read as a double, and
  // strings keep their quotes.
  EXPECT_EQ(r ? to_text(*r) : r.error(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentKinds,
    ::testing::Values(
        ArgCase{"text_ok", R"({"k":"a"})", R"("a")"},
        ArgCase{"text_missing", R"({})", "command cmd missing required key k"},
        ArgCase{"text_wrong", R"({"k":1})", "invalid args `k` for command `cmd`: invalid type: integer `1`, expected a string"},
        ArgCase{"text_null", R"({"k":null})", "invalid args `k` for command `cmd`: invalid type: null, expected a string"},
        ArgCase{"optional_string", R"({"k":"s"})", R"("s")"},
        ArgCase{"optional_missing", R"({})", R"("<absent>")"},
        ArgCase{"optional_null", R"({"k":null})", R"("<absent>")"},
        ArgCase{"optional_wrong", R"({"k":false})", "invalid args `k` for command `cmd`: invalid type: boolean `false`, expected a string"},
        ArgCase{"number_integer", R"({"k":30})", "30.0"},
        ArgCase{"number_fraction", R"({"k":1.5})", "1.5"},
        ArgCase{"number_string", R"({"k":"30"})", "invalid args `k` for command `cmd`: invalid type: string \"30\", expected f64"},
        ArgCase{"number_missing", R"({"other":1})", "command cmd missing required key k"},
        ArgCase{"number_null", R"({"k":null})", "invalid args `k` for command `cmd`: invalid type: null, expected f64"},
        ArgCase{"value_null", R"({"k":null})", "null"},
        ArgCase{"value_object", R"({"k":{"b":1,"a":2}})", R"({"b":1,"a":2})"},
        ArgCase{"value_missing", R"({})", "command cmd missing required key k"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Pair {
  std::string a, b;
  static Result<Pair> from_json(const Json& v) {
    Pair p;
    TRY(RecordReader(v, "Pair").required("a", p.a).required("b", p.b).finish());
    return p;
  }
};

TEST(RecordArgument, FirstFailingKeyIsNamed) {
  CommandArgs args("c", Json::parse(R"({"p":{"a":"x"}})"));
  auto r = args.record<Pair>("p");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "invalid args `p` for command `c`: missing field `b`");
  // An array has no fields to look up, so the error names the expected struct instead of a missing
  // field.
  EXPECT_EQ(CommandArgs("c", Json::parse(R"({"p":[1]})")).record<Pair>("p").error(),
            "invalid args `p` for command `c`: invalid type: sequence, expected struct Pair");
  EXPECT_EQ(CommandArgs("c", Json::object()).record<Pair>("p").error(), "command c missing required key p");
}

}  // namespace
}  // namespace pelkin

namespace pelkin {
namespace {

// What the page's message can hold is refused with the reader's text, never thrown.
TEST(ParseJson, RefusesTextItCannotRead) {
  const std::pair<const char*, const char*> cases[] = {
      {"2E666", "number overflow parsing '2E666'"},
      {"{\"k\": -1e400}", "number overflow parsing '-1e400'"},
      {"{\"k\":", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
  };
  for (const auto& [text, error] : cases) {
    auto r = parse_json(text);
    ASSERT_FALSE(r) << text;
    // Only a part is matched, so other text around it does not matter. 2E666 and -1e400 are
    // well-formed JSON numbers but lie beyond a double's limit of about 1.8e308, hence overflow
    // and not a syntax error.
    EXPECT_NE(r.error().find(error), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace pelkin
