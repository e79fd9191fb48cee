/*
 * Holds pictures as RGBA bytes, four per pixel in rows, and converts them from and to image files.
 * Loading decodes a picture once to prove it readable, drops the pixels and keeps the encoded
 * bytes. MadePixels decodes them again at the first access and then lets the encoded copy go.
 * Blank textures are likewise given memory only when needed. Loading reports failure by a null
 * pointer and an optional error text, while the constructors throw on a bad size.
 */
#include "engine/Texture.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <utility>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/DurableWrite.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"

namespace engine {
namespace {

// The same limit as STBI_MAX_DIMENSIONS in StbImpl.cpp. Were this one lower, a picture the decoder
// accepts could make the Texture constructor throw.
constexpr int kMaxSide = 16384;
// A small file may claim a huge image; the decoder is not asked to allocate more than this.
constexpr long long kMaxDecodedPixels = 32LL * 1024 * 1024;

// Also the range check for the constructors. The largest result, 16384 x 16384 x 4, is 1073741824
// bytes, so the product cannot overflow.
size_t ByteCount(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    throw std::invalid_argument("texture size out of range");
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

// Clamps, then rounds to the nearest step: 0.5 gives 127.5 and becomes 128. The test is written as
// a negation because every comparison with NaN is false.
unsigned char ToByte(float channel) {
  if (!(channel > 0.0f)) return 0;  // also NaN
  if (channel >= 1.0f) return 255;
  return static_cast<unsigned char>(std::lround(channel * 255.0f));
}

std::string DecoderReason() {
  const char* reason = stbi_failure_reason();
  return reason ? reason : "unknown";
}

// The JPEG writer hands over its output in pieces, so each one is added to the string passed as
// context.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::shared_ptr<Texture> Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return nullptr;
}

bool WriteEncoded(const std::optional<std::string>& bytes, const Texture& texture, const std::filesystem::path& path) {
  if (!bytes) {
    Log::Error("Texture", "cannot encode image " + texture.Name() + " for " + path.string());
    return false;
  }
  return WriteFileDurably(path, *bytes).ok;
}

}  // namespace

// An empty texture has nothing to make and counts as made from the start. For others the zeroed
// pixels wait until MadePixels runs.
Texture::Texture(int width, int height, std::string name)
    : width_(width), height_(height), pixelsMade_(ByteCount(width, height) == 0), name_(std::move(name)) {}

Texture::Texture(int width, int height, std::vector<unsigned char> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {
  if (pixels_.size() != ByteCount(width, height)) throw std::invalid_argument("pixel data does not match the size");
}

// Stores the bytes undecoded; the size is computed only for its range check. Width and height must
// be those of the encoded picture, or MadePixels will reject it.
Texture::Texture(int width, int height, std::string encoded, std::string name)
    : width_(width), height_(height), pixelsMade_(false), encoded_(std::move(encoded)), name_(std::move(name)) {
  (void)ByteCount(width, height);
}

std::vector<unsigned char>& Texture::MadePixels() const {
  if (pixelsMade_) return pixels_;
  // Set before decoding, so a failed attempt is not repeated at each access; the texture then
  // stays transparent.
  pixelsMade_ = true;
  if (!encoded_.empty()) {
    // Taken out of the member so that the compressed copy is freed when this block ends.
    const std::string encoded = std::exchange(encoded_, std::string());
    int width = 0, height = 0, channels = 0;
    unsigned char* decoded = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(encoded.data()),
                                                   static_cast<int>(encoded.size()), &width, &height, &channels, 4);
    // Pixel offsets are computed from width_ and height_, so a picture of another size must not be
    // taken over.
    if (decoded && width == width_ && height == height_) {
      pixels_.assign(decoded, decoded + ByteCount(width, height));
      stbi_image_free(decoded);
      return pixels_;
    }
    // The same bytes decoded when the texture was made; only a lack of memory fails now.
    stbi_image_free(decoded);
    Log::Error("Texture", "cannot decode image " + name_ + " again: " + DecoderReason() + "; drawn transparent");
  }
  // Reached by blank textures and after a failed decode; all zero bytes are transparent black.
  pixels_.assign(ByteCount(width_, height_), 0);
  return pixels_;
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  // A blank texture that was never written reads as clear without taking memory for its pixels.
  if (!pixelsMade_ && encoded_.empty()) return Color::Clear();
  MadePixels();
  // Rows follow each other without padding: in a texture 10 wide, x 3 and y 2 start at byte (2 *
  // 10 + 3) * 4 = 92.
  const unsigned char* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Making the pixels first keeps the rest of a loaded picture when a single pixel is changed.
  unsigned char* p = &MadePixels()[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(color.r);
  p[1] = ToByte(color.g);
  p[2] = ToByte(color.b);
  p[3] = ToByte(color.a);
}

Sprite Sprite::FromTexture(std::shared_ptr<Texture> texture) {
  Sprite sprite;
  if (texture) {
    sprite.rect = {0.0f, 0.0f, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    sprite.name = texture->Name();
  }
  // Moved last, since the size and name above are still read through the pointer.
  sprite.texture = std::move(texture);
  return sprite;
}

namespace {

// The whole image is decoded to tell a broken one at once; the pixels are made again when first
// read, so that memory is taken only for pictures that are drawn. `bytes` holds at most INT_MAX.
std::shared_ptr<Texture> Decode(std::string bytes, std::string name, std::string* error) {
  if (bytes.empty()) return Fail(error, "empty image data");
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // Reads only the header, so the size can be refused before the decoder allocates for it.
  if (!stbi_info_from_memory(data, length, &width, &height, &channels))
    return Fail(error, "not a readable image: " + DecoderReason());
  // Multiplied as long long to avoid int overflow. 8192 x 4096 is exactly the limit and passes;
  // one more row is refused.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxDecodedPixels)
    return Fail(error, "image too large: " + std::to_string(width) + "x" + std::to_string(height));
  // The final 4 asks for RGBA whatever channels the file stores, matching the layout used
  // throughout.
  unsigned char* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
  if (!pixels) return Fail(error, "broken image: " + DecoderReason());
  stbi_image_free(pixels);
  return std::make_shared<Texture>(width, height, std::move(bytes), std::move(name));
}

}  // namespace

std::shared_ptr<Texture> DecodeImage(std::span<const unsigned char> bytes, std::string name, std::string* error) {
  // The decoder takes its length as an int, so a larger size must be refused before the cast in
  // Decode.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(error, "image data too large");
  return Decode(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), std::move(name), error);
}

std::shared_ptr<Texture> LoadImageFile(const std::filesystem::path& path, std::string* error) {
  auto bytes = ReadWholeFile(path, kMaxImageFileBytes);
  if (!bytes) return Fail(error, "cannot read " + path.string());
  static_assert(kMaxImageFileBytes <= static_cast<size_t>(INT_MAX));
  // The texture is named after the file without folder and extension: "ui/hero.png" becomes
  // "hero".
  return Decode(std::move(*bytes), path.stem().string(), error);
}

std::optional<std::string> EncodePng(const Texture& texture) {
  if (texture.Width() == 0 || texture.Height() == 0) return std::nullopt;
  return detail::EncodePngRgba(texture.Pixels().data(), texture.Width(), texture.Height());
}

std::optional<std::string> EncodeJpeg(const Texture& texture, int quality) {
  if (texture.Width() == 0 || texture.Height() == 0) return std::nullopt;
  std::string out;
  // Four channels are passed because the pixels are RGBA; JPEG has no alpha, so transparency is
  // lost.
  if (!stbi_write_jpg_to_func(AppendBytes, &out, texture.Width(), texture.Height(), 4, texture.Pixels().data(),
                              quality))
    return std::nullopt;
  return out;
}

// False means that either the encoding or the write failed; an empty texture fails at the
// encoding.
bool WritePng(const Texture& texture, const std::filesystem::path& path) {
  return WriteEncoded(EncodePng(texture), texture, path);
}

bool WriteJpeg(const Texture& texture, const std::filesystem::path& path, int quality) {
  return WriteEncoded(EncodeJpeg(texture, quality), texture, path);
}

}  // namespace engine
