/*
 * Exercises the story's expression language from text to value. Each test walks a table of cases:
 * the text is parsed once, then evaluated, executed or checked for types against a small store of
 * named parameters, and the result or the error is compared. Failures are returned as messages,
 * mostly with the column where they arose. Parsing, evaluation and type checks are tested apart,
 * because a text can parse well and still fail later. Very long and very deep inputs are covered
 * too, since they could use up the stack.
 */
#include "story/Expression.h"

#include <map>
#include <optional>
#include <utility>
#include <string>

#include <gtest/gtest.h>

#include "story/FakeVariables.h"

namespace story {
namespace {

using story_test::FakeVariables;

// Returns a fresh store at each call, so a test that writes to it cannot affect another. The type
// of each value here is also the type that the parameter accepts.
FakeVariables Store() {
  FakeVariables v;
  v.values = {{"Money", 150},
              {"Day", 3},
              {"Flag", false},
              {"Ratio", 0.5f},
              {"player_name", "小雪"},
              {"AnswerTbl[3].Answer", 2},
              {"chapter.flag_1", true}};
  return v;
}

// An expression and the value it must give; the type of the value is part of what the table
// describes.
struct ValueCase {
  const char* text;
  Value expected;
};

TEST(ExpressionTest, EvaluatesWithPrecedenceAndTypes) {
  // Division of two integers drops the fraction towards zero, so -7 / 2 is -3 and not -4. One
  // decimal operand is enough to make the result decimal. Adding a number to text joins them, as
  // in \"第3天\".
  const ValueCase cases[] = {
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"10 - 4 - 3", 3},
      {"7 / 2", 3},
      {"-7 / 2", -3},
      {"7 % 3", 1},
      {"7.0 / 2", 3.5f},
      {"1 + 2.5", 3.5f},
      {"Ratio * 4", 2.0f},
      {"-Money + 1", -149},
      {"--2", 2},
      {"\"ab\" + \"cd\"", "abcd"},
      {"\"第\" + Day + \"天\"", "第3天"},
      {"\"say \\\"hi\\\" \\\\ bye\"", "say \"hi\" \\ bye"},
      {"player_name + \"様\"", "小雪様"},
      {"Money >= 100 and not Flag", true},
      {"Money > 200 or Day == 3", true},
      {"Money > 200 || Day != 3", false},
      {"!Flag && true", true},
      {"not 1 == 2", true},  // not binds looser than a comparison
      {"not Flag or Flag", true},
      {"true and false or true", true},  // and binds tighter than or
      {"false or true and false", false},
      {"1 == 1.0", true},
      {"Ratio < 1", true},
      {"\"b\" > \"a\"", true},
      {"\"a\" <= \"a\"", true},
      {"true != false", true},
      {"AnswerTbl[3].Answer == 2", true},
      {"chapter.flag_1", true},
      {"false and Missing > 1", false},  // short-circuit: the missing name is never read
      {"true or Missing", true},
  };
  const FakeVariables vars = Store();
  for (const auto& c : cases) {
    ExpressionError error;
    const auto e = Expression::Parse(c.text, error);
    // Stops at the first text that does not parse, because the next step dereferences the result.
    ASSERT_TRUE(e) << c.text << ": " << error.message;
    const EvalResult r = e->Evaluate(vars);
    ASSERT_TRUE(r.Ok()) << c.text << ": " << r.error.message;
    EXPECT_EQ(*r.value, c.expected) << c.text << " gave " << r.value->ToString();
  }
}

// Here the error text includes the column, as DescribeWithColumn writes it.
struct ErrorCase {
  const char* text;
  const char* error;
};

struct EvalErrorCase {
  const char* text;
  int column;  // of the operator or name at fault
  const char* error;
};

TEST(ExpressionTest, ReportsEvaluationErrorsAtTheOperatorOrName) {
  // These texts all parse; the fault shows only with the values. Day is 3, so Day - 3 is the zero
  // divisor, and the column is that of the '%' at 7, not of the parentheses.
  const EvalErrorCase cases[] = {
      {"1 / 0", 3, "division by zero"},
      {"Money % (Day - 3)", 7, "division by zero"},
      {"1.5 / 0", 5, "division by zero"},
      {"Missing + 1", 1, "unknown parameter 'Missing'"},
      {"1 + AnswerTbl[9].Answer", 5, "unknown parameter 'AnswerTbl[9].Answer'"},
      {"\"a\" - 1", 5, "type mismatch: string - int"},
      {"Flag + 1", 6, "type mismatch: bool + int"},
      {"1 and true", 3, "type mismatch: int and ..."},
      {"true and 1", 6, "type mismatch: bool and int"},
      {"not 3", 1, "type mismatch: not int"},
      {"-\"x\"", 1, "type mismatch: - string"},
      {"true < false", 6, "type mismatch: bool < bool"},
      {"\"3\" == 3", 5, "type mismatch: string == int"},
      {"2147483647 + 1", 12, "integer overflow in 2147483647 + 1"},
      {"-2147483647 - 2", 13, "integer overflow in -2147483647 - 2"},
      {"\"名前\" + 1 / 0", 10, "division by zero"},  // columns count characters
  };
  const FakeVariables vars = Store();
  for (const auto& c : cases) {
    ExpressionError error;
    const auto e = Expression::Parse(c.text, error);
    ASSERT_TRUE(e) << c.text << ": " << error.message;
    const EvalResult r = e->Evaluate(vars);
    EXPECT_FALSE(r.Ok()) << c.text;
    EXPECT_EQ(r.error.message, c.error) << c.text;
    EXPECT_EQ(r.error.column, c.column) << c.text;
  }
  // An expression that was never parsed reports an error as well and does not need a check before
  // it is evaluated.
  EXPECT_EQ(Expression().Evaluate(vars).error.message, "empty expression");
}

TEST(ExpressionTest, ReportsSyntaxErrorsWithTheColumn) {
  // If the text ends too early, the column is one past its last character: \"1 +\" has three, so
  // the missing value is reported at 4.
  const ErrorCase cases[] = {
      {"", "column 1: expected a value"},
      {"1 +", "column 4: expected a value"},
      {"(1 + 2", "column 7: expected ')'"},
      {"1 + 2)", "column 6: unmatched ')'"},
      {"1 2", "column 3: expected an operator"},
      {"Money = 3", "column 7: use '==' to compare"},
      {"1 < 2 < 3", "column 7: comparisons cannot be chained; use 'and'"},
      {"\"abc", "column 1: unterminated text"},
      {"\"a\\q\"", "column 3: unknown escape '\\q'"},
      {"Tbl[3.X", "column 4: expected ']' after the row key"},
      {"Tbl[].X", "column 4: empty row key"},
      {"Money.", "column 6: a name cannot end with '.'"},
      {"1.x", "column 3: expected a digit after '.'"},
      {"12abc", "column 3: unexpected character after number"},
      {"99999999999", "column 1: integer out of range"},
      {"Money $ 3", "column 7: unexpected character '$'"},
      {"1 & 2", "column 3: unexpected character '&'"},
      {"\"你好\" +", "column 7: expected a value"},  // columns count characters, not bytes
      {"a == not b", "column 6: expected a value"},
  };
  for (const auto& c : cases) {
    ExpressionError error;
    EXPECT_FALSE(Expression::Parse(c.text, error)) << c.text;
    EXPECT_EQ(DescribeWithColumn(error), c.error) << c.text;
  }
  // Deep nesting is refused instead of exhausting the stack.
  std::string deep(500, '(');
  deep += "1" + std::string(500, ')');
  ExpressionError error;
  EXPECT_FALSE(Expression::Parse(deep, error));
  EXPECT_EQ(DescribeWithColumn(error), "column 65: expression nested too deeply");
  // Signs and negations count as levels too, though they need no closing character.
  EXPECT_FALSE(Expression::Parse(std::string(500, '-') + "1", error));
  EXPECT_FALSE(Expression::Parse(std::string(500, '!') + "true", error));
}

TEST(ExpressionTest, LongChainsEvaluateWithoutDeepRecursion) {
  // A left-deep tree a hundred thousand operators deep; each operator a level of recursion
  // would overflow the stack.
  struct Case {
    const char* what;
    std::string text;
    Value expected;
  };
  std::string sum = "1";
  std::string mixed = "Day";
  std::string logic = "true";
  // 99999 additions to the first 1 make 100000.
  for (int i = 1; i < 100000; ++i) sum += "+1";
  for (int i = 1; i < 20000; ++i) {  // deep enough for any stack; kept shorter for the test's time
    // Gives Day * 1 - 0 * 1 - 0 and so on. The multiplications bind first and give zeros after the
    // first term, so the value stays that of Day, 3.
    mixed += i % 2 ? " * 1" : " - 0";
    // Every link is true, so no short-circuit ends the chain early and all of it has to be
    // evaluated.
    logic += " and Day == 3";
  }
  std::string nested;  // parentheses as deep as the parser allows, around a long chain
  // 64 levels, the most the parser takes. The long sum inside shows that nesting and chain length
  // are limited separately.
  for (int i = 0; i < 64; ++i) nested += "(";
  nested += sum;
  for (int i = 0; i < 64; ++i) nested += ")";
  const Case cases[] = {
      {"sum", sum, 100000},
      {"mixed", mixed, 3},
      {"and chain", logic, true},
      {"nested", nested + " == 100000", true},
  };
  const FakeVariables vars = Store();
  for (const auto& c : cases) {
    ExpressionError error;
    const auto e = Expression::Parse(c.text, error);
    ASSERT_TRUE(e) << c.what << ": " << DescribeWithColumn(error);
    const EvalResult r = e->Evaluate(vars);
    ASSERT_TRUE(r.Ok()) << c.what << ": " << r.error.message;
    EXPECT_EQ(*r.value, c.expected) << c.what;
  }
  // A long chain that fails reports the operator where it failed.
  ExpressionError error;
  // The chain is sound up to its last operand, so the whole sum has to be worked through before
  // the failure appears.
  const auto failing = Expression::Parse(sum + "+Missing", error);
  ASSERT_TRUE(failing);
  const EvalResult r = failing->Evaluate(vars);
  EXPECT_EQ(r.error.message, "unknown parameter 'Missing'");
  // The sum is followed by '+' at its size + 1 and by the name at size + 2. The column is
  // therefore that of the name and not of the operator.
  EXPECT_EQ(r.error.column, static_cast<int>(sum.size()) + 2);
  // One parenthesis more than allowed is refused when parsing, not when evaluating.
  EXPECT_FALSE(Expression::Parse("(" + nested + ")", error));
  EXPECT_EQ(error.message, "expression nested too deeply");
}

TEST(ExpressionTest, ParsedOnceEvaluatesAgainstCurrentValues) {
  FakeVariables vars = Store();
  ExpressionError error;
  const auto e = Expression::Parse("Money >= 200", error);
  ASSERT_TRUE(e);
  // Money is 150 in the store, below the 200 asked for.
  EXPECT_EQ(*e->Evaluate(vars).value, Value(false));
  // The same parsed expression is used again. Values are looked up at each evaluation, so nothing
  // has to be parsed anew when a parameter changes.
  vars.values["Money"] = 250;
  EXPECT_EQ(*e->Evaluate(vars).value, Value(true));
  const Expression copy = *e;  // copies share the parsed tree
  EXPECT_EQ(copy.Text(), "Money >= 200");
  EXPECT_EQ(*copy.Evaluate(vars).value, Value(true));
}

// The key is the parameter read afterwards. In rows that expect an error it shows that the store
// kept its old value.
struct AssignCase {
  const char* text;
  const char* key;
  Value expected;  // the parameter afterwards
  const char* error;
};

TEST(ExpressionTest, AssignmentsWriteParameters) {
  // Money starts at 150: adding 3 * 10 gives 180, and taking away 1.5 would give 148.5, which an
  // integer parameter refuses whole instead of rounding. A parameter must already exist to be
  // assigned.
  const AssignCase cases[] = {
      {"Money = 5", "Money", 5, ""},
      {"Money += Day * 10", "Money", 180, ""},
      {"Money -= 200", "Money", -50, ""},
      {"Ratio = 2", "Ratio", 2.0f, ""},  // an integer fits a decimal parameter
      {"Ratio += 1", "Ratio", 1.5f, ""},
      {"player_name += \"様\"", "player_name", "小雪様", ""},
      {"AnswerTbl[3].Answer = 4", "AnswerTbl[3].Answer", 4, ""},
      {"Flag = not Flag", "Flag", true, ""},
      {"Money -= 1.5", "Money", 150, "cannot store float 148.5 in 'Money'"},
      {"Money = \"rich\"", "Money", 150, "cannot store string rich in 'Money'"},
      {"Missing += 1", "Money", 150, "unknown parameter 'Missing'"},
      {"NewName = 3", "Money", 150, "unknown parameter 'NewName'"},
      {"Money = Money / 0", "Money", 150, "division by zero"},
      {"Flag -= 1", "Flag", false, "type mismatch: bool - int"},
  };
  for (const auto& c : cases) {
    // A new store for each row, so the expected values all start from the same numbers.
    FakeVariables vars = Store();
    ExpressionError error;
    const auto a = Assignment::Parse(c.text, error);
    ASSERT_TRUE(a) << c.text << ": " << error.message;
    // Execute returns nothing on success and an error otherwise, hence the empty string for the
    // rows that must succeed.
    const auto failure = a->Execute(vars);
    EXPECT_EQ(failure ? failure->message : std::string(), c.error) << c.text;
    EXPECT_EQ(vars.values[c.key], c.expected) << c.text;
  }
}

// Worked out without evaluating, the types agree with evaluation wherever it gets to the
// operation, and the mismatch is found also where evaluation never gets to it.
TEST(ExpressionTest, TypesAreCheckedWithoutEvaluating) {
  struct Case {
    const char* text;
    std::optional<ValueType> type;  // none: it depends on an unknown parameter
    int column;                     // of the mismatch, 0 for none
    const char* error;
  };
  // An unknown name leaves the type open only where it matters: Missing + 1 could be several
  // types, but a comparison is a bool and adding text gives text whatever the name stands for.
  const Case cases[] = {
      {"Money + Day * 2", ValueType::Int, 0, ""},
      {"Money * Ratio", ValueType::Float, 0, ""},
      {"\"第\" + Day + \"天\"", ValueType::String, 0, ""},
      {"Flag + \"!\"", ValueType::String, 0, ""},
      {"Money > 100 and not Flag", ValueType::Bool, 0, ""},
      {"AnswerTbl[3].Answer == 2 or chapter.flag_1", ValueType::Bool, 0, ""},
      {"-Ratio", ValueType::Float, 0, ""},
      {"Money / 0", ValueType::Int, 0, ""},  // fails only when it runs
      {"Missing + 1", std::nullopt, 0, ""},
      {"Missing > 1", ValueType::Bool, 0, ""},
      {"Missing + \"x\"", ValueType::String, 0, ""},
      {"\"a\" - 1", std::nullopt, 5, "type mismatch: string - int"},
      {"Flag + 1", std::nullopt, 6, "type mismatch: bool + int"},
      {"1 and true", std::nullopt, 3, "type mismatch: int and ..."},
      {"true and 1", std::nullopt, 6, "type mismatch: bool and int"},
      {"not 3", std::nullopt, 1, "type mismatch: not int"},
      {"-\"x\"", std::nullopt, 1, "type mismatch: - string"},
      {"true < false", std::nullopt, 6, "type mismatch: bool < bool"},
      {"player_name == 3", std::nullopt, 13, "type mismatch: string == int"},
      // Evaluation stops at the false Flag and never compares the text with the number.
      {"Flag and Money > \"x\"", std::nullopt, 16, "type mismatch: int > string"},
  };
  const FakeVariables vars = Store();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ExpressionError error;
    const auto e = Expression::Parse(c.text, error);
    ASSERT_TRUE(e) << error.message;
    // Needs the store only for the types of its parameters. Money / 0 passes here as an int, as
    // the zero matters only when it is evaluated.
    const TypeCheck check = e->CheckTypes(vars);
    EXPECT_EQ(check.error ? check.error->message : std::string(), c.error);
    EXPECT_EQ(check.error ? check.error->column : 0, c.column);
    // Rows with a mismatch have no type to compare; only their message and column count.
    if (!check.error) {
      EXPECT_EQ(check.type, c.type);
    }
    const EvalResult r = e->Evaluate(vars);
    // Cross-check against real evaluation: where both arrive at a type, they must agree.
    if (r.Ok() && check.type) {
      EXPECT_EQ(r.value->Type(), *check.type);
    }
    // A mismatch found while evaluating must be the very one that the check found. Other failures,
    // such as an unknown name or a division by zero, are left out, as the check does not report
    // them.
    if (!r.Ok() && r.error.message.starts_with("type mismatch")) {
      EXPECT_EQ(r.error.message, c.error);
      EXPECT_EQ(r.error.column, c.column);
    }
  }
}

TEST(ExpressionTest, WritesThatCanNeverBeStoredAreFoundWithoutRunning) {
  // The messages name only the type, as in \"cannot store float in 'Money'\". No value such as
  // 148.5 can appear, because nothing is evaluated.
  const std::pair<const char*, const char*> cases[] = {
      {"Money = 5", ""},
      {"Ratio = Money", ""},  // an integer fits a decimal parameter
      {"player_name += Day", ""},
      {"Missing = 1", ""},     // unknown names are reported on their own
      {"Money = Missing", ""},
      {"Money = \"rich\"", "cannot store string in 'Money', an int parameter"},
      {"Money -= 1.5", "cannot store float in 'Money', an int parameter"},
      {"Flag = Day", "cannot store int in 'Flag', a bool parameter"},
      {"Flag -= 1", "type mismatch: bool - int"},
      {"Money = Flag + 1", "type mismatch: bool + int"},
  };
  const FakeVariables vars = Store();
  for (const auto& [text, expected] : cases) {
    ExpressionError error;
    const auto a = Assignment::Parse(text, error);
    ASSERT_TRUE(a) << text << ": " << error.message;
    // Takes a const store, so the check cannot write; an empty result means that no type problem
    // was found.
    const auto found = a->CheckTypes(vars);
    EXPECT_EQ(found ? found->message : std::string(), expected) << text;
  }
}

TEST(ExpressionTest, AssignmentSyntaxErrorsCountColumnsInTheWholeStatement) {
  // Columns count from the start of the statement and not from the value after the '='. \"Money =
  // (1 + 2\" has 14 characters, so the missing parenthesis is reported at 15.
  const ErrorCase cases[] = {
      {"= 3", "column 1: expected a parameter name"},
      {"3 = Money", "column 1: expected a parameter name"},
      {"Money 3", "column 7: expected '=', '+=' or '-='"},
      {"Money == 3", "column 7: expected '=', '+=' or '-='"},
      {"Money =", "column 8: expected a value"},
      {"Money = (1 + 2", "column 15: expected ')'"},
      {"名前 = \"x", "column 6: unterminated text"},
  };
  for (const auto& c : cases) {
    ExpressionError error;
    EXPECT_FALSE(Assignment::Parse(c.text, error)) << c.text;
    EXPECT_EQ(DescribeWithColumn(error), c.error) << c.text;
  }
}

}  // namespace
}  // namespace story
