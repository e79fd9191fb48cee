#pragma once
// Error keys of the framework containers and the errors that carry them.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace com::lumora::stagehand {

class SR {
 public:
  static constexpr const char* Argument_AddingDuplicate = "Argument_AddingDuplicate";
  static constexpr const char* Arg_HTCapacityOverflow = "Arg_HTCapacityOverflow";
  static constexpr const char* InvalidOperation_EnumFailedVersion = "InvalidOperation_EnumFailedVersion";
  static constexpr const char* InvalidOperation_EnumOpCantHappen = "InvalidOperation_EnumOpCantHappen";
  static constexpr const char* ArgumentOutOfRange_Index = "ArgumentOutOfRange_Index";
  static constexpr const char* Arg_ArrayPlusOffTooSmall = "Arg_ArrayPlusOffTooSmall";
  static constexpr const char* Arg_RankMultiDimNotSupported = "Arg_RankMultiDimNotSupported";
  static constexpr const char* Arg_NonZeroLowerBound = "Arg_NonZeroLowerBound";
  static constexpr const char* Argument_InvalidArrayType = "Argument_InvalidArrayType";
  static constexpr const char* Arg_WrongType = "Arg_WrongType";
  static constexpr const char* NotSupported_KeyCollectionSet = "NotSupported_KeyCollectionSet";
  static constexpr const char* NotSupported_ValueCollectionSet = "NotSupported_ValueCollectionSet";
  static constexpr const char* ArgumentOutOfRange_NeedNonNegNum = "ArgumentOutOfRange_NeedNonNegNum";

  // Composite formatting: "{index}" or "{index,alignment}" takes the argument text (a format
  // part after ':' is accepted and has no effect on text); "{{" and "}}" are literal braces.
  // A malformed item or a missing argument throws std::invalid_argument("Format_InvalidString").
  static std::string Format(std::string_view format, std::initializer_list<std::string_view> args);
};

// Every error's message is its key text, so logs and callers can match on it; the argument
// concerned, where there is one, is kept apart.
class ArgumentError : public std::invalid_argument {
 public:
  explicit ArgumentError(const char* key, std::string paramName = {});
  const std::string& ParamName() const noexcept { return _paramName; }

 private:
  std::string _paramName;
};

class ArgumentNullError : public ArgumentError {
 public:
  static constexpr const char* Key = "ArgumentNull_Generic";
  explicit ArgumentNullError(std::string paramName);
};

class ArgumentOutOfRangeError : public std::out_of_range {
 public:
  ArgumentOutOfRangeError(const char* key, std::string paramName);
  const std::string& ParamName() const noexcept { return _paramName; }

 private:
  std::string _paramName;
};

class KeyNotFoundError : public std::out_of_range {
 public:
  static constexpr const char* Key = "Arg_KeyNotFound";
  KeyNotFoundError();
};

class InvalidOperationError : public std::logic_error {
 public:
  explicit InvalidOperationError(const char* key);
};

class NotSupportedError : public std::logic_error {
 public:
  static constexpr const char* DefaultMessage = "Specified method is not supported.";
  explicit NotSupportedError(const char* key = DefaultMessage);
};

}  // namespace com::lumora::stagehand
