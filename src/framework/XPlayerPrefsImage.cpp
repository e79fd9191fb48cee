/*
 * Checks and writes the 16-byte header in front of a save payload. Inspect copies out the header
 * fields, takes the payload and its CRC only when the stated length fits, and then names the first
 * problem found. WriteHeader fills the same layout: tags at 0 and 4, CRC at 8, length at 12.
 */
#include "framework/XPlayerPrefsImage.h"

#include <cstring>

#include "framework/CRC32.h"

namespace com::lumora::stagehand {
namespace {

// The caller guarantees four bytes from `at`. Going through unsigned char stops a byte such as
// 0xFF from turning negative; the bytes 10 01 00 00 (hex) read as 0x110, or 272.
uint32_t ReadLittleEndian32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return v;
}

void PutLittleEndian32(char* out, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
}

}  // namespace

std::string_view DescribeXPlayerPrefsImageProblem(XPlayerPrefsImageProblem problem) {
  switch (problem) {
    case XPlayerPrefsImageProblem::None: return "valid";
    case XPlayerPrefsImageProblem::TooShort: return "shorter than its 16-byte header";
    case XPlayerPrefsImageProblem::WrongTags: return "wrong tags";
    case XPlayerPrefsImageProblem::NegativeLength: return "negative payload length";
    case XPlayerPrefsImageProblem::LengthBeyondData: return "payload length larger than the data";
    case XPlayerPrefsImageProblem::CrcMismatch: return "CRC mismatch";
  }
  return "unknown";
}

XPlayerPrefsImage XPlayerPrefsImage::Inspect(std::string_view bytes) {
  XPlayerPrefsImage image;
  if (bytes.size() < HEADER_SIZE) return image;
  image.tag1 = std::string(bytes.substr(0, 4));
  image.tag2 = std::string(bytes.substr(4, 4));
  image.storedCrc = ReadLittleEndian32(bytes, 8);
  image.length = static_cast<int32_t>(ReadLittleEndian32(bytes, 12));
  const size_t available = bytes.size() - HEADER_SIZE;
  const bool lengthFits = image.length >= 0 && static_cast<size_t>(image.length) <= available;
  if (lengthFits) {
    image.payload = bytes.substr(HEADER_SIZE, static_cast<size_t>(image.length));
    image.computedCrc = CRC32::GetCrc32(image.payload);
  }
  // The order matters: computedCrc is dereferenced only after the length checks have passed, since
  // it is empty otherwise.
  if (image.tag1 != "SAVE" || image.tag2 != "DATA")
    image.problem = XPlayerPrefsImageProblem::WrongTags;
  else if (image.length < 0)
    image.problem = XPlayerPrefsImageProblem::NegativeLength;
  else if (!lengthFits)
    image.problem = XPlayerPrefsImageProblem::LengthBeyondData;
  else if (*image.computedCrc != image.storedCrc)
    image.problem = XPlayerPrefsImageProblem::CrcMismatch;
  else
    image.problem = XPlayerPrefsImageProblem::None;
  return image;
}

// The image must already hold its 16 reserved bytes and the full payload, because the length is
// taken from its size: 20 bytes give a length of 4.
void XPlayerPrefsImage::WriteHeader(std::string& image, uint32_t crc) {
  std::memcpy(image.data(), "SAVEDATA", 8);
  PutLittleEndian32(image.data() + 8, crc);
  PutLittleEndian32(image.data() + 12, static_cast<uint32_t>(image.size() - HEADER_SIZE));
}

}  // namespace com::lumora::stagehand
