#pragma once
// The scenario's small expression language: literals (12, 1.5, true, "text"), parameter names
// (Money, AnswerTbl[3].Answer, chapter.flag_1), + - * / %, comparisons, and/or/not (&& || !),
// parentheses. Parsed once when the scenario loads, evaluated against the parameter store each
// time a row runs. Nothing here throws; every failure, of syntax or of evaluation, comes back as
// one diagnostic holding the column in the expression's text and what is wrong; the caller adds
// the row's file and line. Evaluation needs no stack depth per operator, so a chain of any
// length evaluates; nesting (parentheses, not, minus) is limited when parsing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Diagnostic.h"
#include "story/Value.h"
#include "story/Variables.h"

namespace story {

// The one error form of the language: no file or line yet, the column counted in characters
// from the start of the text that was parsed.
using ExpressionError = engine::Diagnostic;

// "column 3: expected a value", as row reports quote a syntax error.
std::string DescribeWithColumn(const ExpressionError& error);

// Either a value or the reason there is none.
struct EvalResult {
  std::optional<Value> value;
  ExpressionError error;
  bool Ok() const { return value.has_value(); }
};

// What an expression gives, worked out without evaluating it from its literals and the types of
// the parameters (which never change): a type, or none when a parameter is unknown (reported on
// its own), and the first operation whose operand types can never fit.
struct TypeCheck {
  std::optional<ValueType> type;
  std::optional<ExpressionError> error;
};

class Expression {
 public:
  // An empty expression; evaluating it is an error.
  Expression() = default;

  // Nothing on a syntax error, with `error` saying where and what was expected.
  static std::optional<Expression> Parse(std::string_view text, ExpressionError& error);

  EvalResult Evaluate(const IVariables& variables) const;
  // The types of the parameters are those of the values `variables` holds.
  TypeCheck CheckTypes(const IVariables& variables) const;
  const std::string& Text() const;
  // The parameter names it reads, with the column of each, in the order they are written.
  const std::vector<std::pair<std::string, int>>& Names() const;
  bool IsEmpty() const { return tree_ == nullptr; }

 private:
  friend class Assignment;
  struct Tree;
  explicit Expression(std::shared_ptr<const Tree> tree) : tree_(std::move(tree)) {}
  // Parses text from byte `start` on; error columns count from the start of text.
  static std::optional<Expression> ParseFrom(std::string_view text, size_t start, ExpressionError& error);

  std::shared_ptr<const Tree> tree_;
};

enum class AssignOp { Set, Add, Subtract };

// "Name = expr", "Name += expr", "Name -= expr".
class Assignment {
 public:
  static std::optional<Assignment> Parse(std::string_view text, ExpressionError& error);

  // Writes the parameter; nothing on success, the reason otherwise. An integer result is
  // stored as a decimal when the parameter holds a decimal.
  std::optional<ExpressionError> Execute(IVariables& variables) const;
  // A write that can never be stored: a value of a type the parameter does not take, or an
  // expression that cannot be worked out for its types.
  std::optional<ExpressionError> CheckTypes(const IVariables& variables) const;

  const std::string& Target() const { return target_; }
  int TargetColumn() const { return targetColumn_; }
  AssignOp Op() const { return op_; }
  const Expression& ValueExpression() const { return value_; }

 private:
  std::string target_;
  int targetColumn_ = 1;
  int opColumn_ = 1;
  AssignOp op_ = AssignOp::Set;
  Expression value_;
};

// Parses each distinct text once: a story repeats its conditions and writes many times, and
// every repeat shares the tree of the first (a copy of an Expression is a reference to it). The
// texts must live as long as the cache: it is kept with the story whose cells they are.
class ExpressionCache {
 public:
  // The parsed text, kept as long as the cache, as a number; 0 on a syntax error, told in
  // `error`. A story holds its commands by the ten thousand, and a number is half a pointer.
  uint32_t ParseId(std::string_view text, ExpressionError& error) { return expressions_.Parse(text, error); }
  uint32_t ParseAssignmentId(std::string_view text, ExpressionError& error) {
    return assignments_.Parse(text, error);
  }
  // The parsed text of a number the cache gave, null for 0.
  const Expression* ExpressionAt(uint32_t id) const { return expressions_.At(id); }
  const Assignment* AssignmentAt(uint32_t id) const { return assignments_.At(id); }

 private:
  template <class T>
  class Table {
   public:
    uint32_t Parse(std::string_view text, ExpressionError& error) {
      auto [it, added] = byText_.try_emplace(text);
      Parsed& parsed = it->second;
      if (added) {
        parsed.result = T::Parse(text, parsed.error);
        if (parsed.result) {
          byId_.push_back(&*parsed.result);
          parsed.id = static_cast<uint32_t>(byId_.size());
        }
      }
      if (!parsed.result) error = parsed.error;
      return parsed.id;
    }
    const T* At(uint32_t id) const { return id == 0 ? nullptr : byId_[id - 1]; }

   private:
    struct Parsed {
      std::optional<T> result;
      ExpressionError error;  // when there is no result
      uint32_t id = 0;
    };
    std::unordered_map<std::string_view, Parsed> byText_;
    std::vector<const T*> byId_;  // id - 1 to the parsed text, whose node never moves
  };
  Table<Expression> expressions_;
  Table<Assignment> assignments_;
};

}  // namespace story
