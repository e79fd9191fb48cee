#pragma once
// Prime capacities and the default hash codes and equality of the framework's stored containers.
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace com::lumora::stagehand {

class HashHelpers {
 public:
  static constexpr std::int32_t MaxPrimeArrayLength = 2146435069;
  static const std::array<std::int32_t, 104> primes;

  // First table prime not below min; min itself above the table. Negative min throws.
  static std::int32_t GetPrime(std::int32_t min);
  static std::int32_t GetMinPrime();
  // Roughly doubles, never past MaxPrimeArrayLength while below it.
  static std::int32_t ExpandPrime(std::int32_t oldSize);
};

namespace detail {

inline std::uint64_t LoadLittleEndian64(const unsigned char* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

// MurmurHash64A with seed 0, on the bytes as they are.
inline std::uint64_t TextHash64(std::string_view text) {
  constexpr std::uint64_t m = 0xc6a4a7935bd1e995ull;
  constexpr int r = 47;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  std::uint64_t hash = length * m;
  const std::size_t whole = length & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t k = LoadLittleEndian64(bytes + i);
    k *= m;
    k ^= k >> r;
    k *= m;
    hash ^= k;
    hash *= m;
  }
  if (whole != length) {
    std::uint64_t tail = 0;
    for (std::size_t i = length; i-- > whole;) tail = (tail << 8) | bytes[i];
    hash ^= tail;
    hash *= m;
  }
  hash ^= hash >> r;
  hash *= m;
  hash ^= hash >> r;
  return hash;
}

}  // namespace detail

// Hash codes are stored with the data, so they must not change between runs or machines:
// no std::hash (unspecified) and no per-process seed. Text uses MurmurHash64A (seed 0,
// bytes read little-endian on every machine) over the UTF-8 bytes, folded to 32 bits by
// xor-ing the halves, sign bit cleared. It reads eight bytes a step, which keeps lookups
// of text keys as fast as the standard map's; inline because it runs on every lookup.
inline std::int32_t TextHashCode(std::string_view text) {
  const std::uint64_t hash = detail::TextHash64(text);
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(hash) ^ static_cast<std::uint32_t>(hash >> 32)) &
                                   0x7FFFFFFFu);
}

namespace detail {

template <class T>
concept HasGetHashCode = requires(const T& value) {
  { value.GetHashCode() } -> std::convertible_to<std::int32_t>;
};

template <class T>
concept HasEquals = requires(const T& a, const T& b) {
  { a.Equals(b) } -> std::convertible_to<bool>;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Types whose value can be "null"; such a key is refused.
template <class T>
struct IsNullableType : IsOptional<T> {};
template <class T>
struct IsNullableType<T*> : std::true_type {};
template <class T>
struct IsNullableType<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsNullableType<std::unique_ptr<T, D>> : std::true_type {};

template <class T>
bool IsNull(const T& value) {
  if constexpr (IsNullableType<T>::value) {
    return !value;
  } else {
    return false;
  }
}

template <class T>
inline constexpr bool kAlwaysFalse = false;

inline std::int32_t FoldBits(std::uint64_t bits) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^ static_cast<std::uint32_t>(bits >> 32));
}

template <class T>
std::int32_t DefaultHashCode(const T& value) {
  if constexpr (HasGetHashCode<T>) {
    return static_cast<std::int32_t>(value.GetHashCode());
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? 1 : 0;
  } else if constexpr (std::is_enum_v<T>) {
    return DefaultHashCode(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (sizeof(T) <= 4) {
      return static_cast<std::int32_t>(value);
    } else {
      return FoldBits(static_cast<std::uint64_t>(value));
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (value == 0) return 0;             // 0.0 and -0.0 are equal, so they must hash alike
    if (value != value) return 0x7FC00000;  // every NaN equals every NaN
    if constexpr (sizeof(T) == 4) {
      return std::bit_cast<std::int32_t>(value);
    } else {
      return FoldBits(std::bit_cast<std::uint64_t>(static_cast<double>(value)));
    }
  } else if constexpr (std::is_convertible_v<const T&, std::string_view> && !std::is_pointer_v<T>) {
    return TextHashCode(value);
  } else if constexpr (IsOptional<T>::value) {
    return value ? DefaultHashCode(*value) : 0;
  } else {
    static_assert(kAlwaysFalse<T>, "give the key type GetHashCode() and Equals(), or pass a comparer");
    return 0;
  }
}

template <class T>
bool DefaultEquals(const T& a, const T& b) {
  if constexpr (HasEquals<T>) {
    return a.Equals(b);
  } else if constexpr (std::is_floating_point_v<T>) {
    return a == b || (a != a && b != b);
  } else {
    return a == b;
  }
}

}  // namespace detail

// The default equality and hash code of T: integers hash to their own value (64-bit ones
// fold their halves), text to TextHashCode, and a type with GetHashCode() and Equals()
// members to those. A container takes another comparer with the same two calls as a
// template argument.
template <class T>
struct EqualityComparer {
  std::int32_t GetHashCode(const T& value) const { return detail::DefaultHashCode(value); }
  bool Equals(const T& a, const T& b) const { return detail::DefaultEquals(a, b); }
};

}  // namespace com::lumora::stagehand
