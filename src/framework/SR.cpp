/*
 * Fills numbered placeholders in a text and builds the errors that carry a key as their message.
 * Format walks the text once, copying plain characters and replacing {index,width:format} by the
 * argument with that index, padded with spaces. Malformed input ends in FailFormat, so the caller
 * gets an exception and no partial result. Errors about a parameter keep its name apart from the
 * message.
 */
#include "framework/SR.h"

#include <cstddef>
#include <vector>

namespace com::lumora::stagehand {
namespace {

constexpr const char* kFormatInvalidString = "Format_InvalidString";

[[noreturn]] void FailFormat() { throw std::invalid_argument(kFormatInvalidString); }

// Reads the digits at format[pos] on; at least one is required.
int ReadNumber(std::string_view format, std::size_t& pos) {
  if (pos >= format.size() || format[pos] < '0' || format[pos] > '9') FailFormat();
  int value = 0;
  while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
    value = value * 10 + (format[pos] - '0');
    // Tested after each digit, so value is at most 1000000 before the next multiplication and
    // cannot overflow an int.
    if (value > 1000000) FailFormat();  // no sane format asks for this
    ++pos;
  }
  return value;
}

void SkipSpaces(std::string_view format, std::size_t& pos) {
  while (pos < format.size() && format[pos] == ' ') ++pos;
}

}  // namespace

std::string SR::Format(std::string_view format, std::initializer_list<std::string_view> args) {
  const std::vector<std::string_view> texts(args);
  std::string result;
  result.reserve(format.size());
  std::size_t pos = 0;
  while (pos < format.size()) {
    const char c = format[pos];
    if (c == '}') {
      if (pos + 1 < format.size() && format[pos + 1] == '}') {
        result += '}';
        pos += 2;
        continue;
      }
      FailFormat();
    }
    if (c != '{') {
      result += c;
      ++pos;
      continue;
    }
    if (pos + 1 < format.size() && format[pos + 1] == '{') {
      result += '{';
      pos += 2;
      continue;
    }
    ++pos;
    SkipSpaces(format, pos);
    const int index = ReadNumber(format, pos);
    // ReadNumber takes no sign, so the index is not negative and only the upper bound needs a
    // test.
    if (index >= static_cast<int>(texts.size())) FailFormat();
    SkipSpaces(format, pos);
    int width = 0;
    bool leftAlign = false;
    if (pos < format.size() && format[pos] == ',') {
      ++pos;
      SkipSpaces(format, pos);
      if (pos < format.size() && format[pos] == '-') {
        leftAlign = true;
        ++pos;
      }
      width = ReadNumber(format, pos);
      SkipSpaces(format, pos);
    }
    // The arguments are text already, so the format part is skipped: {0:D2} with "7" gives "7".
    if (pos < format.size() && format[pos] == ':') {
      while (pos < format.size() && format[pos] != '}') ++pos;
    }
    if (pos >= format.size() || format[pos] != '}') FailFormat();
    ++pos;
    const std::string_view text = texts[static_cast<std::size_t>(index)];
    // The sizes are unsigned, so they are compared before subtracting. With "abc", {0,5} puts two
    // spaces before it and {0,-5} two after; {0,2} leaves it whole. Width counts bytes, not
    // characters.
    const std::size_t padding =
        static_cast<std::size_t>(width) > text.size() ? static_cast<std::size_t>(width) - text.size() : 0;
    if (!leftAlign) result.append(padding, ' ');
    result += text;
    if (leftAlign) result.append(padding, ' ');
  }
  return result;
}

ArgumentError::ArgumentError(const char* key, std::string paramName)
    : std::invalid_argument(key), _paramName(std::move(paramName)) {}

ArgumentNullError::ArgumentNullError(std::string paramName) : ArgumentError(Key, std::move(paramName)) {}

// The base is std::out_of_range, so a handler for ArgumentError or std::invalid_argument does not
// catch this one.
ArgumentOutOfRangeError::ArgumentOutOfRangeError(const char* key, std::string paramName)
    : std::out_of_range(key), _paramName(std::move(paramName)) {}

KeyNotFoundError::KeyNotFoundError() : std::out_of_range(Key) {}

InvalidOperationError::InvalidOperationError(const char* key) : std::logic_error(key) {}

NotSupportedError::NotSupportedError(const char* key) : std::logic_error(key) {}

}  // namespace com::lumora::stagehand
