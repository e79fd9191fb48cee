#pragma once
// Images in memory (RGBA, 8 bits per channel, top row first), sprites cut from them, and the
// decoding and writing of image files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Texture {
 public:
  // A transparent black image. Throws std::invalid_argument for a negative or too large size.
  // Its bytes are made when first read or written: placeholder art is mostly never drawn.
  Texture(int width, int height, std::string name = {});
  // Throws std::invalid_argument unless rgba holds exactly width * height * 4 bytes.
  Texture(int width, int height, std::vector<unsigned char> rgba, std::string name = {});
  // An image file DecodeImage has checked: its pixels are decoded again from `encoded` when first
  // read or written. Most pictures a scene loads are not drawn at once (a heroine's other
  // frames), and never when the game runs without a window.
  Texture(int width, int height, std::string encoded, std::string name);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const std::vector<unsigned char>& Pixels() const { return MadePixels(); }
  std::vector<unsigned char>& Pixels() { return MadePixels(); }

  // Coordinates outside the image: GetPixel gives Color::Clear(), SetPixel does nothing.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color color);

 private:
  std::vector<unsigned char>& MadePixels() const;

  int width_ = 0;
  int height_ = 0;
  mutable bool pixelsMade_ = true;
  mutable std::vector<unsigned char> pixels_;
  mutable std::string encoded_;  // the file the pixels are still to be made from
  std::string name_;
};

// A rectangle of a texture, in pixels, with its pivot as fractions of that rectangle.
struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  std::string name;

  // The whole texture, pivot in the centre, named after it.
  static Sprite FromTexture(std::shared_ptr<Texture> texture);
};

// PNG or JPEG bytes; nullptr (with the reason in *error when given) for a broken or oversized image.
std::shared_ptr<Texture> DecodeImage(std::span<const unsigned char> bytes, std::string name,
                                     std::string* error = nullptr);
// The texture is named after the file without its extension.
std::shared_ptr<Texture> LoadImageFile(const std::filesystem::path& path, std::string* error = nullptr);

// Encoded image bytes, or nothing for an empty texture.
std::optional<std::string> EncodePng(const Texture& texture);
std::optional<std::string> EncodeJpeg(const Texture& texture, int quality = 90);
// Written durably; a failure is logged and gives false.
bool WritePng(const Texture& texture, const std::filesystem::path& path);
bool WriteJpeg(const Texture& texture, const std::filesystem::path& path, int quality = 90);

}  // namespace engine
