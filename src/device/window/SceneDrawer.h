#pragma once
// Draws the engine's scene graph with an SDL renderer: images and raw images with their tint and
// alpha, canvas-group fades, texts with the CJK font, buttons with their pressed and disabled
// looks, toggles, input fields and sprite layers, letter-boxed into the output.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Layout.h"
#include "engine/Math.h"
#include "engine/Object.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;
typedef struct _TTF_Font TTF_Font;

namespace engine {
class Engine;
class SceneObject;
class Texture;
class InputField;
struct Sprite;
}  // namespace engine

namespace device::window {

// What the window lays over the game: the simulated advert's full-screen cover and banner.
struct Overlay {
  bool fullScreenAdvert = false;
  std::string advertKind;      // "video", "interstitial"
  double advertSecondsLeft = 0.0;
  bool banner = false;
  bool bannerAtTop = false;
  // The latest pages, oldest first, while the backlog is open.
  bool backlogShown = false;
  std::vector<std::string> backlog;
};

class SceneDrawer {
 public:
  static constexpr float kTextSize = 26.0f;  // design units, for texts that say no size

  // The renderer must outlive the drawer; without a font file texts are left out (logged once).
  SceneDrawer(SDL_Renderer* renderer, std::filesystem::path font);
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;

  // One frame into an output of that size: black, the scenes' objects in order, the overlay.
  void Draw(engine::Engine& engine, int outputWidth, int outputHeight, const Overlay& overlay = {});
  // A fingerprint of everything the frame would show: equal for frames that look the same.
  uint64_t Look(engine::Engine& engine, int outputWidth, int outputHeight, const Overlay& overlay) const;
  // Where the design lands in an output of that size now.
  static engine::LetterBox FitFor(engine::Engine& engine, int outputWidth, int outputHeight);
  // Where the design landed in the last frame.
  const engine::LetterBox& LastLetterBox() const { return box_; }

  // The object under the pointer while it is held (drawn pressed) and the field being typed into.
  void SetPressed(const engine::SceneObject* pressed) { pressed_ = pressed; }
  void SetFocused(const engine::InputField* focused) { focused_ = focused; }
  // The close button of the advert cover, in design units.
  static engine::Rect AdvertCloseButton();

 private:
  // A rectangle of a texture in its pixels, top row first.
  struct Area {
    int x = 0, y = 0, w = 0, h = 0;
  };
  // A texture, the part of it shown, and the size it was scaled to (0: not scaled).
  struct TextureKey {
    const engine::Texture* texture;
    int x, y, w, h, width, height;
    bool operator<(const TextureKey& o) const {
      return std::tie(texture, x, y, w, h, width, height) < std::tie(o.texture, o.x, o.y, o.w, o.h, o.width, o.height);
    }
  };
  struct TextureEntry {
    std::weak_ptr<engine::Texture> source;
    SDL_Texture* texture = nullptr;
    int64_t lastFrame = 0;
    bool opaque = false;  // every pixel of the part shown
  };
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int64_t lastFrame = 0;
  };

  void DrawPlaced(const engine::SceneObject& object, engine::Rect rect, float alpha);
  SDL_FRect ToWindow(engine::Rect designRect) const;
  // Draws the sprite layers starting there as one picture; how many objects it drew (0: none).
  size_t DrawLayerRun(const std::vector<engine::PlacedObject>& placed, size_t first);
  static Area SpriteArea(const engine::Sprite& sprite);
  static Area WholeOf(const engine::Texture& texture);
  void DrawTexture(const std::shared_ptr<engine::Texture>& texture, Area area, engine::Rect designRect,
                   engine::Color tint);
  SDL_Texture* TextureFor(const std::shared_ptr<engine::Texture>& texture, Area area, int width, int height);
  TTF_Font* FontOfSize(int pixels);
  // Writes the text inside the box (design units), wrapped at its width; false without a font.
  bool DrawText(const std::string& text, engine::Rect box, engine::Color color, float size, bool centred);
  void FillRect(engine::Rect box, engine::Color color);
  void OutlineRect(engine::Rect box, engine::Color color);
  void DrawOverlay(const Overlay& overlay);
  void Purge();

  SDL_Renderer* renderer_;
  std::filesystem::path fontPath_;
  bool fontReported_ = false;
  std::map<int, TTF_Font*> fonts_;
  std::map<TextureKey, TextureEntry> textures_;
  bool software_ = false;
  struct Composite {
    std::vector<const void*> key;
    std::vector<float> places;  // the layers' rectangles
    std::shared_ptr<engine::Texture> picture;
    int64_t lastFrame = 0;
  };
  std::map<const engine::SceneObject*, Composite> composites_;
  std::unordered_map<std::string, TextEntry> texts_;
  engine::LetterBox box_;
  int64_t frame_ = 0;
  const engine::SceneObject* pressed_ = nullptr;
  const engine::InputField* focused_ = nullptr;
};

}  // namespace device::window
