#pragma once
// The save file's image: "SAVE", "DATA", the payload's CRC-32, the payload length (little-endian
// 32-bit integers) and the payload. The backup copy in the preferences holds the same bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com::lumora::stagehand {

enum class XPlayerPrefsImageProblem {
  None,
  TooShort,          // fewer than the 16 header bytes
  WrongTags,         // not "SAVE" then "DATA"
  NegativeLength,
  LengthBeyondData,  // the length field claims more bytes than follow the header
  CrcMismatch,
};

std::string_view DescribeXPlayerPrefsImageProblem(XPlayerPrefsImageProblem problem);

struct XPlayerPrefsImage {
  static constexpr size_t HEADER_SIZE = 16;

  std::string tag1;  // raw header bytes; empty when the image is too short
  std::string tag2;
  uint32_t storedCrc = 0;
  int32_t length = 0;
  std::optional<uint32_t> computedCrc;  // absent when the length does not fit the image
  std::string_view payload;             // a view into the inspected bytes; empty unless the length fits
  XPlayerPrefsImageProblem problem = XPlayerPrefsImageProblem::TooShort;

  bool Valid() const { return problem == XPlayerPrefsImageProblem::None; }

  // Reads the header of `bytes` and checks it; bytes after the payload are ignored.
  static XPlayerPrefsImage Inspect(std::string_view bytes);

  // Fills the header of an image whose first HEADER_SIZE bytes are reserved for it and whose
  // payload follows them.
  static void WriteHeader(std::string& image, uint32_t crc);
};

}  // namespace com::lumora::stagehand
