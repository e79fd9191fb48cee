/*
 * Parses the text of a cell into an expression or an assignment, evaluates it against parameters
 * read through IVariables, and checks its types without computing it. Lexer turns text into tokens
 * ending in an End token, and Parser turns those into a flat node list where operands come before
 * the operations on them. Eval walks that list from the root with explicit stacks, while
 * CheckTypes reads it front to back. Errors carry a column counted over the whole cell, even for
 * the right side of an assignment. ApplyBinary and BinaryType hold the same operand rules, one for
 * values and one for types, and must change together.
 */
#include "story/Expression.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace story {
namespace {

// Spellings with one meaning share a kind: "and" and "&&" both give And, "or" and "||" give Or,
// "not" and "!" give Not. The parser therefore cannot tell them apart, and they have the same
// precedence.
enum class Tok {
  End, Int, Float, String, Name, True, False, And, Or, Not,
  Plus, Minus, Star, Slash, Percent, LParen, RParen,
  Eq, Ne, Lt, Le, Gt, Ge, Assign, AddAssign, SubAssign,
};

// Only Name tokens fill text; number and text literals travel in literal, and the remaining kinds
// need nothing but kind and offset.
struct Token {
  Tok kind = Tok::End;
  size_t offset = 0;  // byte offset in the source
  std::string text;   // name or decoded text literal
  Value literal;
};

// Operators as stored in the tree. The lexer has a single Minus token; the parser decides from its
// position whether it becomes Sub or Neg.
enum class Op { Add, Sub, Mul, Div, Mod, Eq, Ne, Lt, Le, Gt, Ge, Neg, Not, And, Or };

// The spelling used in error messages. It is the word form for the logical operators, so a cell
// written with "&&" gets a message that says "and".
std::string_view OpText(Op op) {
  switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::Mod: return "%";
    case Op::Eq: return "==";
    case Op::Ne: return "!=";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::Neg: return "-";
    case Op::Not: return "not";
    case Op::And: return "and";
    case Op::Or: return "or";
  }
  return "?";
}

// Columns are counted in characters so that they match what a writer sees in the cell.
int ColumnOf(std::string_view text, size_t offset) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. In "é+1" the plus sits at
  // byte offset 2, but only one character starts before it, so its column is 2.
  int column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
  }
  // The byte at offset itself starts the character we point at.
  return column;
}

// Every byte from 0x80 up counts as a letter, so names in any script pass as UTF-8 without being
// decoded. Digits and '.' are accepted only after the first byte.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool IsNamePart(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits the text from `start` on into tokens. Each reader below is entered with pos_ on the first
// byte of its token and moves pos_ past it only on success. Offsets are those of the full text,
// not of the part after `start`.
class Lexer {
 public:
  Lexer(std::string_view text, size_t start) : text_(text), pos_(start) {}

  // Stops at the first bad token and returns false with its offset and message. On success the
  // last token is End, even for empty or blank text; the parser relies on it to stop without
  // checking the list's size.
  bool Run(std::vector<Token>& out, size_t& errorOffset, std::string& error) {
    while (true) {
      while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                     text_[pos_] == '\r' || text_[pos_] == '\n')) {
        ++pos_;
      }
      Token t;
      t.offset = pos_;
      if (pos_ >= text_.size()) {
        out.push_back(t);
        return true;
      }
      if (!Next(t, error)) {
        errorOffset = errorOffset_;
        return false;
      }
      out.push_back(std::move(t));
    }
  }

 private:
  bool Fail(size_t offset, std::string message, std::string& error) {
    errorOffset_ = offset;
    error = std::move(message);
    return false;
  }

  bool Next(Token& t, std::string& error) {
    const char c = text_[pos_];
    // Looks one byte ahead and is false at the end of the text, so a trailing '=' or '<' is read
    // as the one-character operator.
    auto two = [&](char second) { return pos_ + 1 < text_.size() && text_[pos_ + 1] == second; };
    auto op = [&](Tok kind, size_t length) {
      t.kind = kind;
      pos_ += length;
      return true;
    };
    // The first byte alone selects the reader. A sign is not part of a number: "-5" gives Minus
    // and then Int, which lets "a-5" read as a subtraction.
    if (IsDigit(c)) return Number(t, error);
    if (c == '"') return Text(t, error);
    if (IsNameStart(static_cast<unsigned char>(c))) return Name(t, error);
    switch (c) {
      case '+': return two('=') ? op(Tok::AddAssign, 2) : op(Tok::Plus, 1);
      case '-': return two('=') ? op(Tok::SubAssign, 2) : op(Tok::Minus, 1);
      case '*': return op(Tok::Star, 1);
      case '/': return op(Tok::Slash, 1);
      case '%': return op(Tok::Percent, 1);
      case '(': return op(Tok::LParen, 1);
      case ')': return op(Tok::RParen, 1);
      case '=': return two('=') ? op(Tok::Eq, 2) : op(Tok::Assign, 1);
      // "!" is the same token as "not" and so binds just as loosely: !Money > 3 means not (Money >
      // 3), unlike in C++.
      case '!': return two('=') ? op(Tok::Ne, 2) : op(Tok::Not, 1);
      case '<': return two('=') ? op(Tok::Le, 2) : op(Tok::Lt, 1);
      case '>': return two('=') ? op(Tok::Ge, 2) : op(Tok::Gt, 1);
      case '&':
        if (two('&')) return op(Tok::And, 2);
        break;
      case '|':
        if (two('|')) return op(Tok::Or, 2);
        break;
      default: break;
    }
    // Also reached by a single '&' or '|'. The byte is ASCII here, since bytes from 0x80 up were
    // taken as names, so the message never holds a piece of a character.
    return Fail(pos_, fmt::format("unexpected character '{}'", c), error);
  }

  // Reads digits with an optional fraction; a digit is needed on both sides of the dot. There is
  // no exponent form: in "1e5" the 'e' is rejected as a character after a number.
  bool Number(Token& t, std::string& error) {
    size_t end = pos_;
    while (end < text_.size() && IsDigit(text_[end])) ++end;
    bool isFloat = false;
    if (end < text_.size() && text_[end] == '.') {
      if (end + 1 >= text_.size() || !IsDigit(text_[end + 1])) {
        return Fail(end + 1, "expected a digit after '.'", error);
      }
      isFloat = true;
      ++end;
      while (end < text_.size() && IsDigit(text_[end])) ++end;
    }
    // Without this check "3Money" would split into a number and a name, and the writer would be
    // told about a missing operator instead of the bad number.
    if (end < text_.size() && IsNameStart(static_cast<unsigned char>(text_[end]))) {
      return Fail(end, "unexpected character after number", error);
    }
    // The range holds only digits and at most one dot, so from_chars reads all of it, and it does
    // so regardless of the locale.
    const char* first = text_.data() + pos_;
    const char* last = text_.data() + end;
    if (isFloat) {
      double v = 0;
      auto r = std::from_chars(first, last, v);
      // The same bound as for results in ApplyBinary, so a literal cannot be larger than a decimal
      // that a calculation may return.
      if (r.ec != std::errc() || !std::isfinite(v) || std::fabs(v) > 3.4e38) {
        return Fail(pos_, "decimal out of range", error);
      }
      t.kind = Tok::Float;
      t.literal = Value(v);
    } else {
      int v = 0;
      auto r = std::from_chars(first, last, v);
      if (r.ec != std::errc()) return Fail(pos_, "integer out of range", error);
      t.kind = Tok::Int;
      t.literal = Value(v);
    }
    pos_ = end;
    return true;
  }

  // Decodes a quoted text. The escapes are \", \\, \n and \t; any other is an error at its
  // backslash rather than being kept as written.
  bool Text(Token& t, std::string& error) {
    const size_t start = pos_;
    std::string out;
    size_t i = pos_ + 1;
    while (i < text_.size()) {
      const char c = text_[i];
      if (c == '"') {
        t.kind = Tok::String;
        t.literal = Value(out);
        pos_ = i + 1;
        return true;
      }
      if (c == '\\') {
        // A backslash as the last byte has nothing to escape, so the text is reported as
        // unterminated, as when the closing quote is missing.
        if (i + 1 >= text_.size()) break;
        const char e = text_[i + 1];
        if (e == '"' || e == '\\') {
          out += e;
        } else if (e == 'n') {
          out += '\n';
        } else if (e == 't') {
          out += '\t';
        } else {
          return Fail(i, fmt::format("unknown escape '\\{}'", e), error);
        }
        i += 2;
        continue;
      }
      out += c;
      ++i;
    }
    // Points at the opening quote, because the end of the cell would not show which text was left
    // open.
    return Fail(start, "unterminated text", error);
  }

  // Takes a whole parameter path, row keys included, as one token: AnswerTbl[3].Answer is a single
  // name, and the brackets do not index anything here.
  bool Name(Token& t, std::string& error) {
    size_t end = pos_;
    while (end < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[end]);
      if (IsNamePart(c)) {
        ++end;
      } else if (c == '[') {
        // A table row key is written as is: AnswerTbl[3].Answer, CostumeTbl[Dress01].IsReleased.
        size_t close = end + 1;
        // A space, a tab or a second '[' ends the search for ']', so an unclosed key is reported
        // at its own bracket instead of running on to a later one.
        while (close < text_.size() && text_[close] != ']' && text_[close] != ' ' &&
               text_[close] != '\t' && text_[close] != '[') {
          ++close;
        }
        if (close >= text_.size() || text_[close] != ']') {
          return Fail(end, "expected ']' after the row key", error);
        }
        if (close == end + 1) return Fail(end, "empty row key", error);
        end = close + 1;
      } else {
        break;
      }
    }
    std::string name(text_.substr(pos_, end - pos_));
    // The loop takes at least the first byte, so name is not empty and back() is valid.
    if (name.back() == '.') return Fail(end - 1, "a name cannot end with '.'", error);
    // Keywords are compared with the complete name and in lower case only, so "android", "True"
    // and "not.X" remain parameter names.
    if (name == "true") {
      t.kind = Tok::True;
    } else if (name == "false") {
      t.kind = Tok::False;
    } else if (name == "and") {
      t.kind = Tok::And;
    } else if (name == "or") {
      t.kind = Tok::Or;
    } else if (name == "not") {
      t.kind = Tok::Not;
    } else {
      t.kind = Tok::Name;
      t.text = std::move(name);
    }
    pos_ = end;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t errorOffset_ = 0;
};

// Narrows a 64-bit result to int, or gives nothing when it does not fit, which callers report as
// overflow.
std::optional<Value> FitInt(int64_t v) {
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return Value(static_cast<int>(v));
}

ExpressionError ErrorAt(int column, std::string message) {
  ExpressionError e;
  e.column = column;
  e.message = std::move(message);
  return e;
}

EvalResult Failure(int column, std::string message) {
  EvalResult r;
  r.error = ErrorAt(column, std::move(message));
  return r;
}

EvalResult Success(Value value) {
  EvalResult r;
  r.value = std::move(value);
  return r;
}

// Words the message for both evaluation and the load-time check, so a writer sees the same text
// from either.
std::string Mismatch(Op op, ValueType a, ValueType b) {
  return fmt::format("type mismatch: {} {} {}", ValueTypeName(a), OpText(op), ValueTypeName(b));
}
std::string Mismatch(Op op, const Value& a, const Value& b) { return Mismatch(op, a.Type(), b.Type()); }

bool IsNumberType(ValueType t) { return t == ValueType::Int || t == ValueType::Float; }

// The type ApplyBinary gives for operands of these types (none where one is unknown and it
// depends on it), or the mismatch it would report.
std::optional<ValueType> BinaryType(Op op, std::optional<ValueType> a, std::optional<ValueType> b,
                                    std::string& mismatch) {
  // Must come before the test for unknown types: adding to a text gives a text whatever the other
  // side is. An unknown plus an int stays unknown, since the unknown may itself be a text.
  if (op == Op::Add && (a == ValueType::String || b == ValueType::String)) return ValueType::String;
  const bool comparison = op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge;
  if (!a || !b) return comparison ? std::optional(ValueType::Bool) : std::nullopt;
  if (comparison) {
    const bool fits = (IsNumberType(*a) && IsNumberType(*b)) || (*a == ValueType::String && *b == ValueType::String) ||
                      (*a == ValueType::Bool && *b == ValueType::Bool && (op == Op::Eq || op == Op::Ne));
    // Bool is still returned on a mismatch, so callers must look at `mismatch` and not at the type
    // to learn of the error.
    if (!fits) mismatch = Mismatch(op, *a, *b);
    return ValueType::Bool;
  }
  if (!IsNumberType(*a) || !IsNumberType(*b)) {
    mismatch = Mismatch(op, *a, *b);
    return std::nullopt;
  }
  // Two ints stay int, division included; one decimal operand makes the result decimal.
  return *a == ValueType::Int && *b == ValueType::Int ? ValueType::Int : ValueType::Float;
}

// Shared by expressions and by += / -= assignments; `column` is the operator's.
EvalResult ApplyBinary(Op op, const Value& a, const Value& b, int column) {
  EvalResult r;
  const auto fail = [&](std::string message) {
    r.error = ErrorAt(column, std::move(message));
    return r;
  };
  // One text operand is enough to join, and the other is converted. Since + groups to the left, 1
  // + 2 + "a" adds the numbers first and joins "a" to the 3, while "a" + 1 + 2 joins each number
  // in turn.
  if (op == Op::Add && (a.IsString() || b.IsString())) {
    r.value = Value(a.ToString() + b.ToString());
    return r;
  }
  switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Mod: {
      if (!a.IsNumber() || !b.IsNumber()) return fail(Mismatch(op, a, b));
      if (a.IsInt() && b.IsInt()) {
        // Widened to 64 bits so that the sum, difference or product of two ints cannot overflow
        // before FitInt looks at it. It also covers the smallest int divided by -1, whose quotient
        // is one too large for int.
        const int64_t x = a.AsInt();
        const int64_t y = b.AsInt();
        int64_t v = 0;
        // Must stand before the calculation, since dividing an integer by zero is undefined in
        // C++.
        if ((op == Op::Div || op == Op::Mod) && y == 0) return fail("division by zero");
        switch (op) {
          case Op::Add: v = x + y; break;
          case Op::Sub: v = x - y; break;
          case Op::Mul: v = x * y; break;
          // Rounds toward zero, and the remainder takes the sign of the left operand: 7 / 2 is 3,
          // -7 / 2 is -3 and -7 % 2 is -1.
          case Op::Div: v = x / y; break;
          default: v = x % y; break;
        }
        r.value = FitInt(v);
        if (!r.value) return fail(fmt::format("integer overflow in {} {} {}", x, OpText(op), y));
        return r;
      }
      const double x = a.ToNumber();
      const double y = b.ToNumber();
      if ((op == Op::Div || op == Op::Mod) && y == 0.0) return fail("division by zero");
      double v = 0;
      switch (op) {
        case Op::Add: v = x + y; break;
        case Op::Sub: v = x - y; break;
        case Op::Mul: v = x * y; break;
        case Op::Div: v = x / y; break;
        // fmod keeps the sign of the left operand, which matches the integer remainder above.
        default: v = std::fmod(x, y); break;
      }
      if (!std::isfinite(v) || std::fabs(v) > 3.4e38) {
        return fail(fmt::format("decimal overflow in {} {} {}", x, OpText(op), y));
      }
      r.value = Value(v);
      return r;
    }
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
      // Every comparison is reduced to a sign first, so the six operators need only one switch for
      // all types.
      int order = 0;  // <0, 0, >0
      if (a.IsNumber() && b.IsNumber()) {
        if (a.IsInt() && b.IsInt()) {
          // Subtracts two comparison results instead of the operands, whose difference could
          // overflow. For 2 and 5 this is 0 - 1, so the order is -1.
          order = (a.AsInt() > b.AsInt()) - (a.AsInt() < b.AsInt());
        } else {
          const double x = a.ToNumber();
          const double y = b.ToNumber();
          order = (x > y) - (x < y);
        }
      } else if (a.IsString() && b.IsString()) {
        const int c = a.AsString().compare(b.AsString());
        order = (c > 0) - (c < 0);
      } else if (a.IsBool() && b.IsBool() && (op == Op::Eq || op == Op::Ne)) {
        // Booleans have no order: 1 only means "different", which is why < and its relatives are
        // turned away in the condition above.
        order = a.AsBool() == b.AsBool() ? 0 : 1;
      } else {
        return fail(Mismatch(op, a, b));
      }
      bool v = false;
      switch (op) {
        case Op::Eq: v = order == 0; break;
        case Op::Ne: v = order != 0; break;
        case Op::Lt: v = order < 0; break;
        case Op::Le: v = order <= 0; break;
        case Op::Gt: v = order > 0; break;
        default: v = order >= 0; break;
      }
      r.value = Value(v);
      return r;
    }
    default: break;
  }
  // Reached only by an operator without a case above. Eval settles And and Or itself, so they do
  // not come here.
  return fail(Mismatch(op, a, b));
}

}  // namespace

enum class NodeKind { Literal, Name, Unary, Binary };

// Children are indices into the same vector, so they stay valid when it grows. A child is added
// before its parent and thus has the smaller index. Unary nodes use left only.
struct ExprNode {
  NodeKind kind = NodeKind::Literal;
  Op op = Op::Add;
  Value literal;
  std::string name;
  int left = -1;
  int right = -1;
  int column = 0;  // of the operator or the value, for evaluation errors
};

// The result of one parse. `text` holds only the part that was parsed, while columns count from
// the start of the cell, so in an assignment they do not index into `text`. A name used twice is
// listed twice.
struct Expression::Tree {
  std::string text;
  std::vector<ExprNode> nodes;
  int root = -1;
  std::vector<std::pair<std::string, int>> names;  // in text order
};

namespace {

// Limits how deep the parser may recurse. "not", unary minus and parentheses share the count, so
// the 65th level open at once fails. Chains such as a + b + c are built in loops and are not
// limited.
constexpr int kMaxDepth = 64;

// Recursive descent with one method per precedence level, from loosest to tightest: Or, And, Not,
// Comparison, Additive, Multiplicative, Prefix, Primary. Each returns the index of its node, or -1
// after an error, and callers must pass the -1 up before using it as an index.
class Parser {
 public:
  Parser(std::string_view text, std::vector<Token> tokens, std::vector<ExprNode>& nodes)
      : text_(text), tokens_(std::move(tokens)), nodes_(nodes) {}

  // Parses a whole expression starting at the current token; -1 on error.
  int Whole() {
    const int node = Or();
    if (node < 0) return -1;
    // Anything left over is an error. A lone '=' gets its own message because it is easily written
    // for '=='.
    if (Peek().kind != Tok::End) {
      if (Peek().kind == Tok::Assign) return Fail("use '==' to compare");
      return Fail(Peek().kind == Tok::RParen ? "unmatched ')'" : "expected an operator");
    }
    return node;
  }

  const ExpressionError& Error() const { return error_; }
  const Token& Peek() const { return tokens_[pos_]; }
  // Called only once the current token is known not to be End, so Peek stays within the list.
  void Skip() { ++pos_; }

 private:
  // Keeps the first message and places it at the current token, so it has to be called before that
  // token is skipped.
  int Fail(std::string message) {
    if (error_.message.empty()) error_ = ErrorAt(ColumnOf(text_, Peek().offset), std::move(message));
    return -1;
  }

  // Tokens are visited in text order, so counting on from the last column keeps a long
  // expression linear.
  int Column() {
    const size_t offset = Peek().offset;
    if (offset < columnOffset_) {
      columnOffset_ = 0;
      column_ = 1;
    }
    for (; columnOffset_ < offset && columnOffset_ < text_.size(); ++columnOffset_) {
      if ((static_cast<unsigned char>(text_[columnOffset_]) & 0xC0) != 0x80) ++column_;
    }
    return column_;
  }

  int Add(ExprNode node) {
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }

  int Binary(Op op, int left, int right, int column) {
    ExprNode n;
    n.kind = NodeKind::Binary;
    n.op = op;
    n.left = left;
    n.right = right;
    n.column = column;
    return Add(std::move(n));
  }

  int Unary(Op op, int operand, int column) {
    ExprNode n;
    n.kind = NodeKind::Unary;
    n.op = op;
    n.left = operand;
    n.column = column;
    return Add(std::move(n));
  }

  int Or() {
    int left = And();
    // The loop makes operators group to the left here and in the levels below: 10 - 4 - 3 becomes
    // (10 - 4) - 3, which is 3.
    while (left >= 0 && Peek().kind == Tok::Or) {
      const int column = Column();
      Skip();
      const int right = And();
      if (right < 0) return -1;
      left = Binary(Op::Or, left, right, column);
    }
    return left;
  }

  int And() {
    int left = Not();
    while (left >= 0 && Peek().kind == Tok::And) {
      const int column = Column();
      Skip();
      const int right = Not();
      if (right < 0) return -1;
      left = Binary(Op::And, left, right, column);
    }
    return left;
  }

  // "not" binds looser than comparisons: not Money > 3 reads as not (Money > 3).
  int Not() {
    if (Peek().kind == Tok::Not) {
      // The count is not restored on failure, since any error ends the whole parse.
      if (++depth_ > kMaxDepth) return Fail("expression nested too deeply");
      const int column = Column();
      Skip();
      const int operand = Not();
      --depth_;
      return operand < 0 ? -1 : Unary(Op::Not, operand, column);
    }
    return Comparison();
  }

  static std::optional<Op> ComparisonOp(Tok kind) {
    switch (kind) {
      case Tok::Eq: return Op::Eq;
      case Tok::Ne: return Op::Ne;
      case Tok::Lt: return Op::Lt;
      case Tok::Le: return Op::Le;
      case Tok::Gt: return Op::Gt;
      case Tok::Ge: return Op::Ge;
      default: return std::nullopt;
    }
  }

  int Comparison() {
    const int left = Additive();
    if (left < 0) return -1;
    const auto op = ComparisonOp(Peek().kind);
    if (!op) return left;
    const int column = Column();
    Skip();
    const int right = Additive();
    if (right < 0) return -1;
    // Without this, 1 < x < 5 would stop at the second '<' with the vague "expected an operator".
    if (ComparisonOp(Peek().kind)) return Fail("comparisons cannot be chained; use 'and'");
    return Binary(*op, left, right, column);
  }

  int Additive() {
    int left = Multiplicative();
    while (left >= 0 && (Peek().kind == Tok::Plus || Peek().kind == Tok::Minus)) {
      const Op op = Peek().kind == Tok::Plus ? Op::Add : Op::Sub;
      const int column = Column();
      Skip();
      const int right = Multiplicative();
      if (right < 0) return -1;
      left = Binary(op, left, right, column);
    }
    return left;
  }

  int Multiplicative() {
    int left = Prefix();
    while (left >= 0 && (Peek().kind == Tok::Star || Peek().kind == Tok::Slash ||
                         Peek().kind == Tok::Percent)) {
      const Op op = Peek().kind == Tok::Star ? Op::Mul : Peek().kind == Tok::Slash ? Op::Div : Op::Mod;
      const int column = Column();
      Skip();
      const int right = Prefix();
      if (right < 0) return -1;
      left = Binary(op, left, right, column);
    }
    return left;
  }

  // Binds tighter than * and /, so -a * b is (-a) * b. It calls itself, which allows a repeated
  // minus such as - -5.
  int Prefix() {
    if (Peek().kind == Tok::Minus) {
      if (++depth_ > kMaxDepth) return Fail("expression nested too deeply");
      const int column = Column();
      Skip();
      const int operand = Prefix();
      --depth_;
      return operand < 0 ? -1 : Unary(Op::Neg, operand, column);
    }
    return Primary();
  }

  int Primary() {
    const Token& t = Peek();
    ExprNode n;
    n.column = Column();
    switch (t.kind) {
      case Tok::Int:
      case Tok::Float:
      case Tok::String:
        n.literal = t.literal;
        Skip();
        return Add(std::move(n));
      case Tok::True:
      case Tok::False:
        n.literal = Value(t.kind == Tok::True);
        Skip();
        return Add(std::move(n));
      case Tok::Name:
        n.kind = NodeKind::Name;
        n.name = t.text;
        Skip();
        return Add(std::move(n));
      // Parentheses add no node: the inner index is handed up, and the grouping survives only in
      // the shape of the tree.
      case Tok::LParen: {
        if (++depth_ > kMaxDepth) return Fail("expression nested too deeply");
        Skip();
        const int inner = Or();
        if (inner < 0) return -1;
        if (Peek().kind != Tok::RParen) return Fail("expected ')'");
        Skip();
        --depth_;
        return inner;
      }
      case Tok::End: return Fail("expected a value");
      default: return Fail("expected a value");
    }
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  std::vector<ExprNode>& nodes_;
  size_t pos_ = 0;
  int depth_ = 0;
  ExpressionError error_;
  size_t columnOffset_ = 0;
  int column_ = 1;
};

// Applies "not" to a boolean or minus to a number; any other operand is a mismatch.
EvalResult ApplyUnary(const ExprNode& n, const Value& v) {
  if (n.op == Op::Not && v.IsBool()) return Success(Value(!v.AsBool()));
  if (n.op == Op::Neg && v.IsInt()) {
    // Negated in 64 bits because the smallest int has no positive counterpart; that one value is
    // reported as overflow.
    auto negated = FitInt(-static_cast<int64_t>(v.AsInt()));
    if (!negated) return Failure(n.column, "integer overflow in negation");
    return Success(std::move(*negated));
  }
  if (n.op == Op::Neg && v.IsFloat()) return Success(Value(-v.AsFloat()));
  return Failure(n.column, fmt::format("type mismatch: {} {}", OpText(n.op), ValueTypeName(v.Type())));
}

// Walks the tree with a stack of its own instead of the call stack: a chain of a hundred
// thousand additions is a tree that deep. The first error ends the walk, as it would end
// the whole expression.
EvalResult Eval(const std::vector<ExprNode>& nodes, int root, const IVariables& variables) {
  struct Visit {
    int node;
    int stage;  // 0: operands not yet evaluated, 1: left done, 2: right done
  };
  std::vector<Visit> visits{{root, 0}};
  std::vector<Value> values;  // results of the finished operands, innermost last
  const auto pop = [&values] {
    Value v = std::move(values.back());
    values.pop_back();
    return v;
  };
  while (!visits.empty()) {
    // Node and stage are copied because the pushes below may reallocate `visits`; `n` refers to
    // the tree, which does not change during the walk.
    const int index = visits.back().node;
    const int stage = visits.back().stage;
    const ExprNode& n = nodes[static_cast<size_t>(index)];
    switch (n.kind) {
      case NodeKind::Literal:
        values.push_back(n.literal);
        visits.pop_back();
        break;
      case NodeKind::Name: {
        auto value = variables.TryGet(n.name);
        if (!value) return Failure(n.column, fmt::format("unknown parameter '{}'", n.name));
        values.push_back(std::move(*value));
        visits.pop_back();
        break;
      }
      case NodeKind::Unary: {
        if (stage == 0) {
          // The stage is advanced before the operand is pushed, because back() then refers to the
          // operand.
          visits.back().stage = 1;
          visits.push_back({n.left, 0});
          break;
        }
        EvalResult r = ApplyUnary(n, pop());
        if (!r.Ok()) return r;
        values.push_back(std::move(*r.value));
        visits.pop_back();
        break;
      }
      case NodeKind::Binary: {
        const bool logical = n.op == Op::And || n.op == Op::Or;
        if (stage == 0) {
          visits.back().stage = 1;
          visits.push_back({n.left, 0});
          break;
        }
        if (stage == 1) {
          if (logical) {
            const Value& left = values.back();
            if (!left.IsBool()) {
              return Failure(n.column,
                             fmt::format("type mismatch: {} {} ...", ValueTypeName(left.Type()), OpText(n.op)));
            }
            // Short-circuit, so "HasKey and Tbl[1].X > 0" never reads the missing field; the
            // left value is then the result.
            const bool l = left.AsBool();
            if ((n.op == Op::And && !l) || (n.op == Op::Or && l)) {
              visits.pop_back();
              break;
            }
            values.pop_back();  // the right value is the result
          }
          visits.back().stage = 2;
          visits.push_back({n.right, 0});
          break;
        }
        if (logical) {
          const Value& right = values.back();
          if (!right.IsBool()) {
            return Failure(n.column,
                           fmt::format("type mismatch: bool {} {}", OpText(n.op), ValueTypeName(right.Type())));
          }
          visits.pop_back();
          break;
        }
        // The right operand was finished last and lies on top, so it must be popped first;
        // swapping these lines would reverse -, / and the comparisons.
        const Value b = pop();
        const Value a = pop();
        EvalResult r = ApplyBinary(n.op, a, b, n.column);
        if (!r.Ok()) return r;
        values.push_back(std::move(*r.value));
        visits.pop_back();
        break;
      }
    }
  }
  // Each finished node leaves exactly one value in place of its operands, so only the root's is
  // left here.
  return Success(pop());
}

// Columns in errors count from the start of `text`, even when lexing starts later in it.
bool Tokenize(std::string_view text, size_t start, std::vector<Token>& tokens, ExpressionError& error) {
  size_t offset = 0;
  std::string message;
  if (Lexer(text, start).Run(tokens, offset, message)) return true;
  error = ErrorAt(ColumnOf(text, offset), std::move(message));
  return false;
}

}  // namespace

std::string DescribeWithColumn(const ExpressionError& error) {
  return fmt::format("column {}: {}", error.column, error.message);
}

// Parses the text from `start` to its end, which lets Assignment hand over its right side while
// errors still show columns of the full cell. `error` is written only on failure.
std::optional<Expression> Expression::ParseFrom(std::string_view text, size_t start, ExpressionError& error) {
  std::vector<Token> tokens;
  tokens.reserve(8);
  if (!Tokenize(text, start, tokens, error)) return std::nullopt;
  auto tree = std::make_shared<Tree>();
  tree->text = std::string(text.substr(start));
  // Has to happen before the tokens are moved into the parser, which leaves the vector without
  // them.
  tree->nodes.reserve(tokens.size());  // never more nodes than tokens
  Parser parser(text, std::move(tokens), tree->nodes);
  tree->root = parser.Whole();
  if (tree->root < 0) {
    error = parser.Error();
    return std::nullopt;
  }
  // Nodes are stored as parsed, which is text order for names.
  for (const ExprNode& n : tree->nodes)
    if (n.kind == NodeKind::Name) tree->names.emplace_back(n.name, n.column);
  return Expression(std::move(tree));
}

std::optional<Expression> Expression::Parse(std::string_view text, ExpressionError& error) {
  return ParseFrom(text, 0, error);
}

EvalResult Expression::Evaluate(const IVariables& variables) const {
  // Column 0 marks an error without a place, as real columns begin at 1.
  if (!tree_) return Failure(0, "empty expression");
  return Eval(tree_->nodes, tree_->root, variables);
}

// Finds the type of the result, or the first mismatch, from the current types of the parameters.
// Unlike Eval it looks at both sides of "and" and "or", and it does not see errors that depend on
// values, such as division by zero.
TypeCheck Expression::CheckTypes(const IVariables& variables) const {
  TypeCheck check;
  if (!tree_) return check;
  const auto fail = [&check](int column, std::string message) {
    check.error = ErrorAt(column, std::move(message));
    return check;
  };
  // Operands are stored before the operations on them, so one pass in order sees every
  // operand's type first.
  const std::vector<ExprNode>& nodes = tree_->nodes;
  std::vector<std::optional<ValueType>> types(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const ExprNode& n = nodes[i];
    switch (n.kind) {
      case NodeKind::Literal: types[i] = n.literal.Type(); break;
      case NodeKind::Name:
        // An unknown name just leaves its type open, so it causes no mismatch here; evaluation is
        // what reports it.
        if (auto value = variables.TryGet(n.name)) types[i] = value->Type();
        break;
      case NodeKind::Unary: {
        const auto operand = types[static_cast<size_t>(n.left)];
        if (!operand) break;
        // "not" needs a boolean and minus needs a number. Both return the type they were given,
        // which is why the operand's type is passed on.
        if (n.op == Op::Not ? *operand != ValueType::Bool : !IsNumberType(*operand))
          return fail(n.column, fmt::format("type mismatch: {} {}", OpText(n.op), ValueTypeName(*operand)));
        types[i] = operand;
        break;
      }
      case NodeKind::Binary: {
        const auto a = types[static_cast<size_t>(n.left)];
        const auto b = types[static_cast<size_t>(n.right)];
        if (n.op == Op::And || n.op == Op::Or) {
          if (a && *a != ValueType::Bool)
            return fail(n.column, fmt::format("type mismatch: {} {} ...", ValueTypeName(*a), OpText(n.op)));
          if (b && *b != ValueType::Bool)
            return fail(n.column, fmt::format("type mismatch: bool {} {}", OpText(n.op), ValueTypeName(*b)));
          // Bool even with an unknown side, because evaluation can only give a boolean or fail.
          types[i] = ValueType::Bool;
          break;
        }
        std::string mismatch;
        types[i] = BinaryType(n.op, a, b, mismatch);
        if (!mismatch.empty()) return fail(n.column, std::move(mismatch));
        break;
      }
    }
  }
  check.type = types[static_cast<size_t>(tree_->root)];
  return check;
}

// The shared empty list lets an expression without a tree return a reference that stays valid.
const std::vector<std::pair<std::string, int>>& Expression::Names() const {
  static const std::vector<std::pair<std::string, int>> kNone;
  return tree_ ? tree_->names : kNone;
}

const std::string& Expression::Text() const {
  static const std::string kEmpty;
  return tree_ ? tree_->text : kEmpty;
}

// Reads target, operator and value. In "Money += 5 * 2" the target is at column 1, the operator at
// column 7, and the text from byte offset 9, "5 * 2", is parsed as the value.
std::optional<Assignment> Assignment::Parse(std::string_view text, ExpressionError& error) {
  std::vector<Token> tokens;
  if (!Tokenize(text, 0, tokens, error)) return std::nullopt;
  // The list is never empty, as it ends with End. A Name in front proves that tokens[1] exists,
  // and an operator there proves the same for tokens[2].
  if (tokens[0].kind != Tok::Name) {
    error = ErrorAt(ColumnOf(text, tokens[0].offset), "expected a parameter name");
    return std::nullopt;
  }
  Assignment a;
  a.target_ = tokens[0].text;
  a.targetColumn_ = ColumnOf(text, tokens[0].offset);
  a.opColumn_ = ColumnOf(text, tokens[1].offset);
  switch (tokens[1].kind) {
    case Tok::Assign: a.op_ = AssignOp::Set; break;
    case Tok::AddAssign: a.op_ = AssignOp::Add; break;
    case Tok::SubAssign: a.op_ = AssignOp::Subtract; break;
    default:
      error = ErrorAt(a.opColumn_, "expected '=', '+=' or '-='");
      return std::nullopt;
  }
  // With nothing after the operator, tokens[2] is End and the parse fails with "expected a value".
  auto value = Expression::ParseFrom(text, tokens[2].offset, error);
  if (!value) return std::nullopt;
  a.value_ = std::move(*value);
  return a;
}

// Evaluates the right side, combines it with the current value for += and -=, and stores the
// result. Returns nothing on success. The only write is the final Set, so an error before it
// leaves the parameters as they were.
std::optional<ExpressionError> Assignment::Execute(IVariables& variables) const {
  EvalResult result = value_.Evaluate(variables);
  if (!result.Ok()) return std::move(result.error);
  Value v = std::move(*result.value);
  const std::optional<Value> current = variables.TryGet(target_);
  if (op_ != AssignOp::Set) {
    if (!current) return ErrorAt(targetColumn_, fmt::format("unknown parameter '{}'", target_));
    // Follows the rules of the binary operators, so += on a text parameter appends, while -= on
    // one is a type mismatch.
    EvalResult combined = ApplyBinary(op_ == AssignOp::Add ? Op::Add : Op::Sub, *current, v, opColumn_);
    if (!combined.Ok()) return std::move(combined.error);
    v = std::move(*combined.value);
  }
  // Lets a decimal parameter take an int result, as in Rate = 2, and stay decimal. The opposite
  // case is not converted: a decimal is passed to Set as it is.
  if (current && current->IsFloat() && v.IsInt()) v = Value(static_cast<float>(v.AsInt()));
  if (!variables.Set(target_, v)) {
    // A refused write means an unknown name if there was no current value, and otherwise a value
    // the parameter does not take.
    if (!current) return ErrorAt(targetColumn_, fmt::format("unknown parameter '{}'", target_));
    return ErrorAt(targetColumn_,
                   fmt::format("cannot store {} {} in '{}'", ValueTypeName(v.Type()), v.ToString(), target_));
  }
  return std::nullopt;
}

// Foretells the type errors of Execute without writing anything. Mismatches inside the value come
// first, then those of += or -=, then a result that does not fit the target.
std::optional<ExpressionError> Assignment::CheckTypes(const IVariables& variables) const {
  TypeCheck value = value_.CheckTypes(variables);
  if (value.error) return value.error;
  const std::optional<Value> current = variables.TryGet(target_);
  if (!current || !value.type) return std::nullopt;  // an unknown name is reported on its own
  const ValueType target = current->Type();
  std::optional<ValueType> stored = value.type;
  if (op_ != AssignOp::Set) {
    std::string mismatch;
    stored = BinaryType(op_ == AssignOp::Add ? Op::Add : Op::Sub, target, value.type, mismatch);
    if (!mismatch.empty()) return ErrorAt(opColumn_, std::move(mismatch));
  }
  // Mirrors the int to decimal conversion in Execute. For an int parameter, += 0.5 gives a decimal
  // result and so ends in the error below.
  if (!stored || *stored == target || (target == ValueType::Float && *stored == ValueType::Int)) return std::nullopt;
  return ErrorAt(targetColumn_, fmt::format("cannot store {} in '{}', {} parameter", ValueTypeName(*stored), target_,
                                            target == ValueType::Int ? "an int" : fmt::format("a {}", ValueTypeName(target))));
}

}  // namespace story
