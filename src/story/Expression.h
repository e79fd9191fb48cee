#pragma once
// The scenario's small expression language: literals (12, 1.5, true, "text"), parameter names
// (Money, AnswerTbl[3].Answer, chapter.flag_1), + - * / %, comparisons, and/or/not (&& || !),
// parentheses. Parsed once when the scenario loads, evaluated against the parameter store each
// time a row runs. Nothing here throws; failures come back as text for the caller to report
// with the row's file and line.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "story/Value.h"
#include "story/Variables.h"

namespace story {

// Either a value or the reason there is none.
struct EvalResult {
  std::optional<Value> value;
  std::string error;
  bool Ok() const { return value.has_value(); }
};

class Expression {
 public:
  // An empty expression; evaluating it is an error.
  Expression() = default;

  // Nothing on a syntax error, with `error` set to "column N: what was expected".
  static std::optional<Expression> Parse(std::string_view text, std::string& error);

  EvalResult Evaluate(const IVariables& variables) const;
  const std::string& Text() const;
  bool IsEmpty() const { return tree_ == nullptr; }

 private:
  friend class Assignment;
  struct Tree;
  explicit Expression(std::shared_ptr<const Tree> tree) : tree_(std::move(tree)) {}
  // Parses text from byte `start` on; error columns count from the start of text.
  static std::optional<Expression> ParseFrom(std::string_view text, size_t start,
                                             std::string& error);

  std::shared_ptr<const Tree> tree_;
};

enum class AssignOp { Set, Add, Subtract };

// "Name = expr", "Name += expr", "Name -= expr".
class Assignment {
 public:
  static std::optional<Assignment> Parse(std::string_view text, std::string& error);

  // Writes the parameter; empty text on success, the reason otherwise. An integer result is
  // stored as a decimal when the parameter holds a decimal.
  std::string Execute(IVariables& variables) const;

  const std::string& Target() const { return target_; }
  AssignOp Op() const { return op_; }
  const Expression& ValueExpression() const { return value_; }

 private:
  std::string target_;
  AssignOp op_ = AssignOp::Set;
  Expression value_;
};

}  // namespace story
