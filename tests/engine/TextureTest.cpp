/*
 * Checks that pixels survive the way from encoded bytes to a Texture and back, in memory and
 * through files, and that bad input ends in a null or false result with a reason. Most input
 * images are made with stb_image_write, so decoding is tested apart from the engine's own encoder.
 * That encoder's PNGs are then decoded again and also read with zlib. The fixture gives each test
 * its own temporary folder and a log sink, and removes the folder afterwards.
 */
#include "engine/Texture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <zlib.h>

#include "engine/DurableWrite.h"
#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// stb_image_write hands its output to this callback, with context being the vector given to the
// writer. Appending keeps the result right whether the bytes come in one piece or in several.
void Append(void* context, void* data, int size) {
  static_cast<std::vector<unsigned char>*>(context)->insert(static_cast<std::vector<unsigned char>*>(context)->end(),
                                                            static_cast<unsigned char*>(data),
                                                            static_cast<unsigned char*>(data) + size);
}

// 3 x 2 pixels, every one different, alpha included.
std::vector<unsigned char> SamplePixels() {
  // The second row starts with colour 10, 20, 30 under alpha 0, so a decoder that multiplied
  // colour by alpha, or cleared invisible pixels, would fail the exact comparison.
  return {255, 0,   0,   255, 0,   255, 0,  255, 0,  0,  255, 255,
          10,  20,  30,  0,   200, 100, 50, 128, 1,  2,  3,   4};
}

std::vector<unsigned char> SamplePng() {
  const auto pixels = SamplePixels();
  std::vector<unsigned char> out;
  // The last argument is the row stride, 3 pixels of 4 bytes. This is EXPECT and not ASSERT
  // because a fatal assertion returns void, which a function with a result cannot do.
  EXPECT_NE(stbi_write_png_to_func(Append, &out, 3, 2, 4, pixels.data(), 3 * 4), 0);
  return out;
}

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sn-texture-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable buffer of the string, and the
    // folder's real name is known only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    sink_ = Log::AddSink(log_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Set only once mkdtemp has succeeded. TearDown runs even after a failed SetUp, and then gets an
  // empty path that names nothing to delete.
  fs::path dir_;
  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
  LogSinkHandle sink_;
};

TEST_F(TextureTest, DecodesAPngExactly) {
  const auto png = SamplePng();
  std::string error;
  auto texture = DecodeImage(png, "sample", &error);
  ASSERT_NE(texture, nullptr) << error;
  EXPECT_EQ(texture->Width(), 3);
  EXPECT_EQ(texture->Height(), 2);
  EXPECT_EQ(texture->Name(), "sample");
  EXPECT_EQ(texture->Pixels(), SamplePixels());
  // Pixel (2, 0) is bytes 8 to 11 of the sample, 0, 0, 255, 255, so row 0 is the first row in
  // memory and 255 reads as 1.0.
  EXPECT_EQ(texture->GetPixel(2, 0), (Color{0.0f, 0.0f, 1.0f, 1.0f}));

  // The pixels are made from the file on the first read or write, whichever it is.
  auto read = DecodeImage(png, "read");
  EXPECT_EQ(read->GetPixel(2, 0), (Color{0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(read->Pixels(), SamplePixels());
  auto written = DecodeImage(png, "written");
  // Here a write is the first access. The other five pixels must still come from the file, or the
  // comparison below would find them missing.
  written->SetPixel(0, 0, Color::Clear());
  auto expected = SamplePixels();
  std::fill(expected.begin(), expected.begin() + 4, 0);
  EXPECT_EQ(written->Pixels(), expected);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(TextureTest, DecodesAJpeg) {
  // 16 x 8, left half orange, right half blue: lossy, so compared within a tolerance.
  const int w = 16, h = 8;
  std::vector<unsigned char> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool left = x < w / 2;
      rgb.insert(rgb.end(), {static_cast<unsigned char>(left ? 240 : 20), static_cast<unsigned char>(left ? 120 : 40),
                             static_cast<unsigned char>(left ? 10 : 220)});
    }
  std::vector<unsigned char> jpeg;
  ASSERT_NE(stbi_write_jpg_to_func(Append, &jpeg, w, h, 3, rgb.data(), 95), 0);

  auto texture = DecodeImage(jpeg, "photo");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), w);
  EXPECT_EQ(texture->Height(), h);
  const auto& px = texture->Pixels();
  // The JPEG has three channels but the texture still holds four bytes a pixel: 16 * 8 * 4 = 512.
  ASSERT_EQ(px.size(), static_cast<size_t>(w * h * 4));
  // One point well inside each half, away from the colour edge at x = 8. For (14, 6) the pixel
  // index is 6 * 16 + 14 = 110, so i is 440 in the texture and j is 330 in the source.
  for (auto [x, y] : {std::pair{1, 1}, std::pair{14, 6}}) {
    const size_t i = (static_cast<size_t>(y) * w + x) * 4;
    const size_t j = (static_cast<size_t>(y) * w + x) * 3;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[i + c], rgb[j + c], 12) << x << "," << y << " channel " << c;
    EXPECT_EQ(px[i + 3], 255);
  }
}

TEST_F(TextureTest, BrokenImagesGiveNothingWithAReason) {
  const auto png = SamplePng();
  // The signature and header chunk take 33 bytes, so 40 bytes stop inside the next chunk's length
  // and type, before any pixel data.
  std::vector<unsigned char> truncated(png.begin(), png.begin() + 40);
  std::vector<unsigned char> corrupt = png;
  // Byte 41 is the first after the signature (8), the header chunk (25) and the data chunk's
  // length and type (8). The last 12 bytes are the end chunk and stay intact.
  for (size_t i = 41; i < corrupt.size() - 12; ++i) corrupt[i] ^= 0x5a;  // the compressed pixel data
  // The header claims 10000 x 10000 pixels: refused before the decoder allocates for it.
  std::vector<unsigned char> huge = png;
  // In a PNG the width stands at byte 16 and the height at byte 20, both big-endian; 0x2710 is
  // 10000.
  for (size_t at : {16u, 20u}) {
    huge[at] = 0;
    huge[at + 1] = 0;
    huge[at + 2] = 0x27;
    huge[at + 3] = 0x10;
  }
  const std::string text = "not an image at all";
  const std::pair<const char*, std::vector<unsigned char>> cases[] = {
      {"empty", {}},
      {"text", std::vector<unsigned char>(text.begin(), text.end())},
      {"truncated", truncated},
      {"corrupt", corrupt},
      {"huge", huge},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    std::string error;
    EXPECT_EQ(DecodeImage(bytes, label, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(DecodeImage(bytes, label), nullptr);  // without an error slot too
  }
  std::string error;
  DecodeImage(huge, "huge", &error);
  EXPECT_EQ(error, "image too large: 10000x10000");
}

TEST_F(TextureTest, WritePngRoundTripThroughAFile) {
  const Texture texture(3, 2, SamplePixels(), "shot");
  // The captures folder does not exist yet, so WritePng has to create it.
  const fs::path file = dir_ / "captures" / "image.png";
  ASSERT_TRUE(WritePng(texture, file));
  std::string error;
  auto back = LoadImageFile(file, &error);
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(back->Name(), "image");
  EXPECT_EQ(back->Width(), 3);
  EXPECT_EQ(back->Height(), 2);
  EXPECT_EQ(back->Pixels(), texture.Pixels());
  // No temporary file may remain beside the finished one.
  EXPECT_FALSE(fs::exists(TemporaryPathFor(file)));
}

// Big-endian 32 bits at the offset.
uint32_t ReadBigEndian(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // The cast matters where char is signed: a byte such as 0x90 would otherwise widen to a negative
  // number and set all the higher bits of v.
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

TEST_F(TextureTest, EncodedPngsDecodeToTheSamePixelsAndPassZlibsChecks) {
  struct Case {
    const char* what;
    int width, height;
    std::function<unsigned char(int x, int y, int channel)> pixel;
  };
  // A 300-pixel row is 1200 bytes, more than the 258 that one deflate match can copy, so a flat
  // row needs several matches. The noise multiplies in unsigned arithmetic, which wraps, and keeps
  // the top byte of the 32 bits.
  const Case cases[] = {
      {"one flat colour, rows longer than a copy", 300, 40, [](int, int, int c) { return c == 3 ? 255 : 40 * c + 7; }},
      {"a single pixel", 1, 1, [](int, int, int c) { return 60 + c; }},
      {"stripes and steps", 70, 9, [](int x, int y, int c) { return ((x / 5 + y) % 3) * 80 + c; }},
      {"noise", 37, 23, [](int x, int y, int c) { return (x * 131 + y * 71 + c * 29) * 2654435761u >> 24; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> pixels;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int ch = 0; ch < 4; ++ch) pixels.push_back(c.pixel(x, y, ch));
    const Texture texture(c.width, c.height, pixels, "shot");
    const auto png = EncodePng(texture);
    ASSERT_TRUE(png);
    std::string error;
    auto back = DecodeImage(std::span(reinterpret_cast<const unsigned char*>(png->data()), png->size()), "back", &error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->Pixels(), pixels);
    // Every chunk's CRC, and the deflate stream with its Adler-32, as zlib reads them.
    std::string idat;
    // Starts after the 8-byte signature. A chunk is 12 bytes plus its data: length, type and CRC
    // take 4 each.
    for (size_t at = 8; at + 12 <= png->size();) {
      const uint32_t length = ReadBigEndian(*png, at);
      ASSERT_LE(at + 12 + length, png->size());
      const auto* typeAndData = reinterpret_cast<const Bytef*>(png->data() + at + 4);
      // The CRC covers the type and the data but not the length field, hence length + 4 bytes from
      // at + 4.
      EXPECT_EQ(crc32(0, typeAndData, length + 4), ReadBigEndian(*png, at + 8 + length));
      // Assigned and not appended, so the check below relies on the encoder writing its pixel data
      // as a single IDAT chunk.
      if (png->compare(at + 4, 4, "IDAT") == 0) idat = png->substr(at + 8, length);
      at += 12 + length;
    }
    // Each row carries one filter byte before its pixels: 300 x 40 gives 1201 * 40 = 48040 bytes.
    std::vector<unsigned char> raw(static_cast<size_t>(c.width * 4 + 1) * c.height);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
    // uncompress sets rawSize to the bytes it really produced, so a stream that ends early is
    // caught here.
    EXPECT_EQ(rawSize, raw.size());
  }
}

TEST_F(TextureTest, WriteJpegGivesAReadableFile) {
  Texture texture(8, 8, "shot");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) texture.SetPixel(x, y, Color::White());
  const fs::path file = dir_ / "screencapture.jpg";
  ASSERT_TRUE(WriteJpeg(texture, file));
  auto back = LoadImageFile(file);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Width(), 8);
  EXPECT_NEAR(back->Pixels()[0], 255, 3);
}

TEST_F(TextureTest, FailedWritesAreReportedAndLogged) {
  const Texture texture(3, 2, SamplePixels(), "shot");
  // A regular file where a folder is needed makes the write fail for every user, even one whom
  // folder permissions would not stop.
  const fs::path blocker = dir_ / "not-a-folder";
  ASSERT_TRUE(WritePng(texture, blocker));
  EXPECT_FALSE(WritePng(texture, blocker / "image.png"));
  EXPECT_TRUE(log_->Contains(LogLevel::Error, (blocker / "image.png").string()));

  // Cleared so that the next check cannot be met by the error already logged above.
  log_->Clear();
  EXPECT_FALSE(WritePng(Texture(0, 0, "empty"), dir_ / "empty.png"));
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "[Texture]"));
  EXPECT_FALSE(fs::exists(dir_ / "empty.png"));

  std::string error;
  EXPECT_EQ(LoadImageFile(dir_ / "missing.png", &error), nullptr);
  EXPECT_NE(error.find("missing.png"), std::string::npos);
}

TEST_F(TextureTest, PixelsAndSprites) {
  // 2 x 2 pixels need 16 bytes, so 15 is one short.
  EXPECT_THROW(Texture(2, 2, std::vector<unsigned char>(15), "short"), std::invalid_argument);
  EXPECT_THROW(Texture(-1, 2), std::invalid_argument);
  // This size would take 40,000,000,000 bytes, far past what 32-bit arithmetic can hold, so it
  // must be refused and not wrap to a small number.
  EXPECT_THROW(Texture(100000, 100000), std::invalid_argument);

  auto texture = std::make_shared<Texture>(4, 2, "face");
  EXPECT_EQ(texture->GetPixel(0, 0), Color::Clear());
  // Pixel (3, 1) starts at byte (1 * 4 + 3) * 4 = 28. Its 0.5 becomes 127.5 of 255 and is stored
  // as 128, so conversion rounds and does not cut off.
  texture->SetPixel(3, 1, {1.0f, 0.5f, 0.0f, 1.0f});
  texture->SetPixel(4, 0, Color::White());  // outside: ignored
  texture->SetPixel(0, -1, Color::White());
  const std::vector<unsigned char> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 128, 0, 255};
  EXPECT_EQ(texture->Pixels(), expected);
  EXPECT_EQ(texture->GetPixel(-1, 0), Color::Clear());
  // Never written, its bytes read as transparent black all the same, and encode as such.
  const Texture untouched(3, 2, "blank");
  EXPECT_EQ(untouched.Pixels(), std::vector<unsigned char>(24, 0));
  const auto png = EncodePng(Texture(2, 2, "blank"));
  ASSERT_TRUE(png.has_value());
  const auto back = DecodeImage(std::span(reinterpret_cast<const unsigned char*>(png->data()), png->size()), "back");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Pixels(), std::vector<unsigned char>(16, 0));

  const Sprite sprite = Sprite::FromTexture(texture);
  // Compares pointers: the sprite shares the texture and holds no copy of its pixels.
  EXPECT_EQ(sprite.texture, texture);
  EXPECT_EQ(sprite.rect, (Rect{0, 0, 4, 2}));
  EXPECT_EQ(sprite.pivot, (Vector2{0.5f, 0.5f}));
  EXPECT_EQ(sprite.name, "face");
}

}  // namespace
}  // namespace engine
