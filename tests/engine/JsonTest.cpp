/*
 * Checks the JSON helpers from parsing through typed reads to writing. Parsing yields an empty
 * result for bad or too deeply nested input, so the tests test it before they dereference it. The
 * typed reads then look up one member by key and give nothing when it is absent or of another
 * type. Writing repairs invalid text and reports it in the log, which needs a TestWorld to capture
 * it.
 */
#include "engine/Json.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestWorld.h"

namespace {

using namespace engine;

TEST(JsonTest, ParseRefusesWhatIsNotJsonOrNestsTooDeep) {
  // Builds arrays within arrays: a depth of 2 gives "[[]]". The limit itself must pass and one
  // level more must fail.
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(json::Parse(nested(json::kMaxDepth)));
  EXPECT_FALSE(json::Parse(nested(json::kMaxDepth + 1)));
  EXPECT_FALSE(json::Parse(nested(200000))) << "copying or writing it would overflow the stack";
  EXPECT_TRUE(json::Parse(R"({"text": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})"))
      << "brackets inside texts do not count";
  for (const char* broken : {"", "{", "{\"a\":}", "\"\xff\"", "[1,]", "nul"}) EXPECT_FALSE(json::Parse(broken)) << broken;
  EXPECT_TRUE(json::ParseOrdered(R"({"b":1,"a":2})"));
}

TEST(JsonTest, TypedReadsGiveNothingForMissingMembersAndOtherTypes) {
  // The value of "u" is the largest unsigned 64-bit number, too big for a signed one, so the
  // integer read gives nothing for it, just as for 1.5.
  const auto doc = *json::Parse(R"({"t":"x","i":-3,"u":18446744073709551615,"f":1.5,"b":true,"o":{},"a":[]})");
  EXPECT_EQ(json::Text(doc, "t"), "x");
  EXPECT_EQ(json::Integer(doc, "i"), -3);
  EXPECT_EQ(json::Bool(doc, "b"), true);
  EXPECT_NE(json::Object(doc, "o"), nullptr);
  EXPECT_NE(json::Array(doc, "a"), nullptr);
  struct Case {
    const char* key;
    bool text, integer, boolean, object, array;
  };
  for (const Case& c : {Case{"t", true, false, false, false, false}, Case{"i", false, true, false, false, false},
                        Case{"u", false, false, false, false, false}, Case{"f", false, false, false, false, false},
                        Case{"b", false, false, true, false, false}, Case{"o", false, false, false, true, false},
                        Case{"a", false, false, false, false, true}, Case{"missing", false, false, false, false, false}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(json::Text(doc, c.key).has_value(), c.text);
    EXPECT_EQ(json::Integer(doc, c.key).has_value(), c.integer);
    EXPECT_EQ(json::Bool(doc, c.key).has_value(), c.boolean);
    EXPECT_EQ(json::Object(doc, c.key) != nullptr, c.object);
    EXPECT_EQ(json::Array(doc, c.key) != nullptr, c.array);
  }
  EXPECT_EQ(json::Integer(doc, "i", 0, 10), std::nullopt) << "outside the range asked for";
  const auto notObject = *json::Parse("[1]");
  EXPECT_EQ(json::Member(notObject, "t"), nullptr);
}

TEST(JsonTest, DumpReplacesBytesThatAreNotUtf8WithOneWarning) {
  testing_support::TestWorld world;
  // Two separate texts are damaged: a byte that cannot occur in UTF-8, and a lead byte without its
  // continuation. Both become U+FFFD, yet they share one warning for the document.
  const nlohmann::json doc = {{"a", "ok\xff"}, {"b", "\xc3"}};
  const std::string text = json::Dump(doc, -1, "probe.json");
  EXPECT_EQ(text, "{\"a\":\"ok\xEF\xBF\xBD\",\"b\":\"\xEF\xBF\xBD\"}");
  EXPECT_EQ(world.LogLines().Count("a text in probe.json is not valid UTF-8"), 1u);
  EXPECT_EQ(json::Dump(nlohmann::json{{"a", "fine"}}, -1, "probe.json"), R"({"a":"fine"})");
  EXPECT_EQ(world.LogLines().Count("not valid UTF-8"), 1u);
}

}  // namespace
