/*
 * Turns the engine's placed objects into SDL draw calls, one frame at a time. Draw fits the design
 * into the output, paints the bands, then goes through the placed objects in order, merging
 * neighbouring sprite layers where it can, and ends with the overlay and a sweep of the caches.
 * Scaled textures, rendered texts and merged layers are kept between frames and stamped with the
 * frame counter, which is how the sweep finds stale ones. Look hashes the same inputs without
 * drawing, so it has to keep pace with what the drawing code reads.
 */
#include "device/window/SceneDrawer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/Texture.h"
#include "engine/UI.h"

namespace device::window {
namespace {

constexpr engine::Logger kLog{"Window"};
// The age limit, in drawn frames, for cached texts and also for textures and merged layer
// pictures.
constexpr int64_t kTextKeptFrames = 120;
constexpr engine::Color kAccent{0.85f, 0.35f, 0.55f, 1.0f};

// Clamping comes first because a value outside 0..1 would not fit a Uint8. 0.5 becomes 127.5 and
// rounds to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Alpha is left alone, so a shade darkens a colour without making it more transparent; fades are
// applied to alpha separately.
engine::Color Times(engine::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* renderer, std::filesystem::path font)
    : renderer_(renderer), fontPath_(std::move(font)) {
  // SDL_ttf may already have been started elsewhere, and initialising it again would raise its use
  // count.
  if (!TTF_WasInit()) TTF_Init();
  SDL_RendererInfo info{};
  // If the query fails the renderer counts as accelerated, and DrawTexture leaves the scaling to
  // it.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The cached textures belong to the renderer and are destroyed through it, so this has to run
// while the renderer still exists.
SceneDrawer::~SceneDrawer() {
  for (auto& [_, e] : textures_) SDL_DestroyTexture(e.texture);
  for (auto& [_, e] : texts_) SDL_DestroyTexture(e.texture);
  for (auto& [_, f] : fonts_) TTF_CloseFont(f);
}

// The left edge at width - 96 plus the 72 of width leaves a gap of 24 at the right, the same as at
// the top.
engine::Rect SceneDrawer::AdvertCloseButton() { return {engine::kDesignWidth - 96, 24, 72, 72}; }

// The steps depend on their order: the fit is needed by every conversion to window units, the
// bands need an unclipped renderer, and the purge must follow the drawing so that whatever was
// used in this frame carries its number.
void SceneDrawer::Draw(engine::Engine& engine, int outputWidth, int outputHeight, const Overlay& overlay) {
  ++frame_;
  // ToWindow and the text size read box_, so it is set before anything is drawn.
  box_ = FitFor(engine, outputWidth, outputHeight);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // The bands are black; nothing is drawn outside the design.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  for (const engine::Rect& band : box_.bands) {
    const SDL_FRect r{band.x, band.y, band.width, band.height};
    SDL_RenderFillRectF(renderer_, &r);
  }
  const SDL_FRect content = ToWindow(engine::DesignScreen());
  const SDL_Rect clip{static_cast<int>(std::lround(content.x)), static_cast<int>(std::lround(content.y)),
                      static_cast<int>(std::lround(content.w)), static_cast<int>(std::lround(content.h))};
  SDL_RenderSetClipRect(renderer_, &clip);
  SDL_SetRenderDrawColor(renderer_, 24, 26, 38, 255);
  SDL_RenderFillRect(renderer_, &clip);
  const auto placed = engine::PlaceAll(engine);
  // What lies in a scroll list is drawn only inside its viewport.
  const engine::Rect screen = engine::DesignScreen();
  engine::Rect clipped = screen;
  // Sets the clip only when the area differs from the last one, since neighbouring objects mostly
  // share it. The area is cut to the design's own clip too, so a viewport reaching past the screen
  // cannot paint over the bands.
  auto clipTo = [&](const engine::Rect& area) {
    if (area == clipped) return;
    clipped = area;
    const SDL_FRect r = ToWindow(area);
    const int left = std::max(clip.x, static_cast<int>(std::lround(r.x)));
    const int top = std::max(clip.y, static_cast<int>(std::lround(r.y)));
    const int right = std::min(clip.x + clip.w, static_cast<int>(std::lround(r.x + r.w)));
    const int bottom = std::min(clip.y + clip.h, static_cast<int>(std::lround(r.y + r.h)));
    // A viewport wholly outside the screen gives right < left; the size is then held at 0 instead
    // of going negative.
    const SDL_Rect inner{left, top, std::max(0, right - left), std::max(0, bottom - top)};
    SDL_RenderSetClipRect(renderer_, &inner);
  };
  for (size_t i = 0; i < placed.size(); ++i) {
    if (placed[i].alpha <= 0.0f) continue;
    if (placed[i].clip.width <= 0 || placed[i].clip.height <= 0) continue;
    clipTo(placed[i].clip);
    // The loop's own ++i takes the last step. A run of 8 starting at i = 3 moves i to 10, and the
    // next object is 11. A run of 0 means the object is drawn on its own.
    if (const size_t run = DrawLayerRun(placed, i); run > 0) i += run - 1;
    else DrawPlaced(*placed[i].object, placed[i].rect, placed[i].alpha);
  }
  // The last object may have left a scroll viewport as the clip, which would cut the overlay.
  clipTo(screen);
  DrawOverlay(overlay);
  // The clip stays on the renderer after this call, and the next frame's bands lie outside the
  // design.
  SDL_RenderSetClipRect(renderer_, nullptr);
  Purge();
}

namespace {
// A running 64-bit hash. Each byte is mixed in by xor and then a multiplication, so the order of
// the values matters as well as the values themselves.
struct Fingerprint {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& value) {
    Bytes(&value, sizeof value);
  }
  void Add(const std::string& text) {
    // The length goes in first so that neighbouring texts cannot run together: "ab", "c" and "a",
    // "bc" give different input.
    Add(text.size());
    Bytes(text.data(), text.size());
  }
  // Colours and rectangles go in field by field, so only their values count and not the raw bytes
  // of the whole struct.
  void Add(const engine::Color& c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
  void Add(const engine::Rect& r) { Add(r.x), Add(r.y), Add(r.width), Add(r.height); }
};
}  // namespace

// Draw and Look both take the fit from here, so the fingerprint follows the same placement the
// frame is drawn with.
engine::LetterBox SceneDrawer::FitFor(engine::Engine& engine, int outputWidth, int outputHeight) {
  // The game's camera fitters choose where the design lands, as on a device; without a camera the
  // design is fitted whole.
  if (const engine::Camera* camera = engine::Camera::Main(engine))
    return engine::FitViewport(outputWidth, outputHeight, camera->Viewport());
  return engine::FitDesign(outputWidth, outputHeight);
}

// Whatever DrawPlaced or DrawOverlay starts to read must be added here as well, or a change in it
// would leave the fingerprint the same. Objects, sprites and textures count by address, so a value
// means something only within one run of the program.
uint64_t SceneDrawer::Look(engine::Engine& engine, int outputWidth, int outputHeight, const Overlay& overlay) const {
  Fingerprint f;
  f.Add(outputWidth), f.Add(outputHeight), f.Add(pressed_), f.Add(focused_);
  f.Add(FitFor(engine, outputWidth, outputHeight).content);
  if (focused_) f.Add(frame_ / 30);  // the caret blinks
  for (const auto& placed : engine::PlaceAll(engine)) {
    // An object that moves, fades or gets another viewport changes the result, and so does a
    // change in the order of the objects.
    f.Add(placed.object), f.Add(placed.rect), f.Add(placed.alpha), f.Add(placed.clip);
    for (const auto& c : placed.object->AllComponents()) {
      if (!c->IsAlive()) continue;
      f.Add(c.get()), f.Add(c->Enabled());
      if (auto* image = dynamic_cast<const engine::Image*>(c.get())) f.Add(image->GetSprite().get()), f.Add(image->GetColor());
      else if (auto* raw = dynamic_cast<const engine::RawImage*>(c.get())) f.Add(raw->GetTexture().get()), f.Add(raw->GetColor());
      else if (auto* sprite = dynamic_cast<const engine::SpriteRenderer*>(c.get())) f.Add(sprite->GetSprite().get());
      else if (auto* text = dynamic_cast<const engine::Text*>(c.get()))
        f.Add(text->GetText()), f.Add(text->GetColor()), f.Add(text->Centred()), f.Add(text->FontSize());
      else if (auto* particles = dynamic_cast<const engine::ParticleSystem*>(c.get()))
        f.Add(particles->IsPlaying() ? particles->Time() : -1.0);
      // These three tests stand outside the chain above because a toggle or an input field adds
      // its own state on top of being a control.
      if (auto* control = dynamic_cast<const engine::Selectable*>(c.get())) f.Add(control->IsInteractableNow());
      if (auto* toggle = dynamic_cast<const engine::Toggle*>(c.get())) f.Add(toggle->IsOn());
      if (auto* field = dynamic_cast<const engine::InputField*>(c.get())) f.Add(field->GetText());
    }
  }
  // The seconds are rounded up just as DrawOverlay shows them, so the countdown alters the
  // fingerprint only when the number on screen changes: 4.9 and 4.2 both count as 5.
  f.Add(overlay.fullScreenAdvert), f.Add(overlay.advertKind), f.Add(static_cast<int>(std::ceil(overlay.advertSecondsLeft)));
  f.Add(overlay.banner), f.Add(overlay.bannerAtTop), f.Add(overlay.backlogShown);
  for (const auto& line : overlay.backlog) f.Add(line);
  return f.h;
}

SDL_FRect SceneDrawer::ToWindow(engine::Rect r) const {
  const engine::Rect w = box_.ToWindow(r);
  return {w.x, w.y, w.width, w.height};
}

// Draws one object in up to two stages: the plate of a control without a graphic, then its live
// and enabled components in their order, later ones on top. Shade and fade come from the control's
// state and reach only the plate and Image components; the other kinds take just the placed alpha.
void SceneDrawer::DrawPlaced(const engine::SceneObject& object, engine::Rect placedRect, float alpha) {
  const engine::Rect* rect = &placedRect;
  {
    // A control's state tints its own graphic, as a phone UI toolkit's colour transition does.
    auto* selectable = object.GetComponent<engine::Selectable>();
    float shade = 1.0f;
    float fade = 1.0f;
    // Being disabled is tested before being pressed, so a disabled control never shows the pressed
    // look. A control that is itself switched off gets no tint and no plate.
    if (selectable && selectable->Enabled()) {
      if (!selectable->IsInteractableNow()) {
        shade = 0.6f;
        fade = 0.5f;
      } else if (pressed_ == &object) {
        shade = 0.7f;
      }
    }
    const bool hasGraphic = object.GetComponent<engine::Graphic>() != nullptr;
    if (selectable && selectable->Enabled() && !hasGraphic) {
      // A control without a picture of its own gets a plain plate.
      engine::Color plate = dynamic_cast<const engine::InputField*>(selectable) ? engine::Color{1, 1, 1, 0.95f}
                                                                              : engine::Color{0.93f, 0.90f, 0.96f, 0.92f};
      plate = Times(plate, shade);
      // The plate has an alpha of its own, which is multiplied with the object's. A disabled
      // button's plate at full alpha ends at 0.92 * 0.5 = 0.46.
      plate.a *= alpha * fade;
      // A toggle that is on shows the accent colour.
      if (auto* toggle = dynamic_cast<const engine::Toggle*>(selectable); toggle && toggle->IsOn()) {
        plate = Times(kAccent, shade);
        plate.a = alpha * fade;
      }
      FillRect(*rect, plate);
      OutlineRect(*rect, {0.35f, 0.30f, 0.45f, alpha * fade});
    }
    for (const auto& component : object.AllComponents()) {
      if (!component->IsAlive() || !component->Enabled()) continue;
      if (auto* image = dynamic_cast<const engine::Image*>(component.get())) {
        engine::Color c = Times(image->GetColor(), shade);
        c.a *= alpha * fade;
        const auto& sprite = image->GetSprite();
        if (sprite && sprite->texture) {
          DrawTexture(sprite->texture, SpriteArea(*sprite), *rect, c);
        } else {
          FillRect(*rect, c);
        }
      } else if (auto* raw = dynamic_cast<const engine::RawImage*>(component.get())) {
        engine::Color c = raw->GetColor();
        c.a *= alpha;
        if (raw->GetTexture()) {
          DrawTexture(raw->GetTexture(), WholeOf(*raw->GetTexture()), *rect, c);
        } else {
          FillRect(*rect, c);
        }
      } else if (auto* sprite = dynamic_cast<const engine::SpriteRenderer*>(component.get())) {
        const auto& s = sprite->GetSprite();
        if (s && s->texture) DrawTexture(s->texture, SpriteArea(*s), *rect, {1, 1, 1, alpha});
      } else if (auto* text = dynamic_cast<const engine::Text*>(component.get())) {
        engine::Color c = text->GetColor();
        // Captions on the light plate of their control read dark (a toggle that is on keeps its
        // accent plate, and white reads there).
        if (const auto* up = object.Parent(); up && up->GetComponent<engine::Selectable>() &&
                                             !up->GetComponent<engine::Graphic>() && c == engine::Color::White()) {
          // The parent's toggle is looked up each time because its plate changes colour with its
          // state, and the caption has to follow.
          const auto* toggle = up->GetComponent<engine::Toggle>();
          if (!toggle || !toggle->IsOn()) c = {0.15f, 0.12f, 0.2f, 1.0f};
        }
        c.a *= alpha;
        const bool centred =
            text->Centred() || (object.Parent() && object.Parent()->GetComponent<engine::Selectable>());
        DrawText(text->GetText(), *rect, c, text->FontSize() > 0 ? text->FontSize() : kTextSize, centred);
      } else if (auto* particles = dynamic_cast<const engine::ParticleSystem*>(component.get())) {
        // The engine models an effect's time only: it shows as a ring of sparks flying out and
        // fading over its duration.
        if (!particles->IsPlaying() || particles->Duration() <= 0) continue;
        // Time is wrapped into the duration, so a looping effect starts over. With a duration of 2
        // and a time of 2.5, t is 0.5 / 2 = 0.25.
        const double t = std::fmod(particles->Time(), particles->Duration()) / particles->Duration();
        const float cx = rect->x + rect->width / 2, cy = rect->y + rect->height / 2;
        // The ring grows from the centre to half the shorter side, with 24 as the least final
        // radius so that tiny rectangles still show it. For 200 x 100 and t = 0.25 the radius is
        // 50 * 0.25 = 12.5, and each spark is 8 * 0.75 + 2 = 8 wide.
        const float reach = std::max(24.0f, std::min(rect->width, rect->height) / 2) * static_cast<float>(t);
        const float spark = 8.0f * (1.0f - static_cast<float>(t)) + 2.0f;
        for (int i = 0; i < 8; ++i) {
          const double angle = i * 3.14159265358979 / 4;
          FillRect({cx + reach * static_cast<float>(std::cos(angle)) - spark / 2,
                    cy + reach * static_cast<float>(std::sin(angle)) - spark / 2, spark, spark},
                   {1.0f, 0.9f, 0.5f, alpha * (1.0f - static_cast<float>(t))});
        }
      } else if (auto* field = dynamic_cast<const engine::InputField*>(component.get())) {
        const engine::Rect inner{rect->x + 8, rect->y + 4, rect->width - 16, rect->height - 8};
        std::string shown = field->GetText();
        // The caret is part of the string for 30 frames and absent for the next 30, so the text
        // cache holds one entry for each form.
        if (focused_ == field && (frame_ / 30) % 2 == 0) shown += "|";
        DrawText(shown, inner, {0.1f, 0.1f, 0.15f, alpha}, kTextSize, false);
        if (focused_ == field) OutlineRect(*rect, {kAccent.r, kAccent.g, kAccent.b, alpha});
      }
    }
  }
}

namespace {
// An object that shows one sprite layer and nothing else.
const engine::SpriteRenderer* LayerOf(const engine::SceneObject& object) {
  const engine::SpriteRenderer* layer = nullptr;
  for (const auto& c : object.AllComponents()) {
    if (!c->IsAlive()) continue;
    // Other kinds of component do not rule an object out, as nothing would be drawn for them here.
    // A disabled sprite layer still counts, and DrawLayerRun treats it as a hidden member of the
    // run.
    if (auto* s = dynamic_cast<const engine::SpriteRenderer*>(c.get())) layer = s;
    else if (dynamic_cast<const engine::Graphic*>(c.get()) || dynamic_cast<const engine::Text*>(c.get()) ||
             dynamic_cast<const engine::Selectable*>(c.get()))
      return nullptr;
  }
  return layer;
}
}  // namespace

// Collects the run from first onwards, rebuilds the merged picture if its inputs changed, and
// draws it. The return value counts hidden layers too, because the caller skips that many objects.
// 0 tells it to draw the first object the usual way.
size_t SceneDrawer::DrawLayerRun(const std::vector<engine::PlacedObject>& placed, size_t first) {
  // Sprite layers side by side under one parent (the heroine's eight) are drawn as one picture of
  // the rectangle they cover, made again only when a sprite shown or a layer's place changes: one
  // blend a frame instead of eight.
  struct Shown {
    const engine::Sprite* sprite;
    engine::Rect rect;
  };
  std::vector<Shown> shown;
  std::vector<const void*> key;
  std::vector<float> places;
  const engine::SceneObject* parent = placed[first].object->Parent();
  size_t end = first;
  engine::Rect all{};
  float perUnit = 0.0f;  // texture pixels per design unit, the finest of the layers
  for (; end < placed.size(); ++end) {
    const auto& p = placed[end];
    const engine::SpriteRenderer* layer = LayerOf(*p.object);
    // The whole run is drawn with a single alpha, so a layer with another one has to end it.
    if (!layer || p.object->Parent() != parent || p.alpha != placed[first].alpha) break;
    const engine::Sprite* sprite = layer->Enabled() ? layer->GetSprite().get() : nullptr;
    if (sprite && !sprite->texture) sprite = nullptr;
    // Hidden layers leave a null pair in the key, so hiding or showing one forces a rebuild. The
    // texture is noted beside the sprite because a sprite may be given a different one.
    key.push_back(sprite);
    key.push_back(sprite ? sprite->texture.get() : nullptr);
    if (!sprite || p.rect.width <= 0 || p.rect.height <= 0) continue;
    if (shown.empty()) {
      all = p.rect;
    } else {
      // The far edges are worked out before all.x and all.y move, since they are derived from the
      // old origin.
      const float right = std::max(all.x + all.width, p.rect.x + p.rect.width);
      const float bottom = std::max(all.y + all.height, p.rect.y + p.rect.height);
      all.x = std::min(all.x, p.rect.x);
      all.y = std::min(all.y, p.rect.y);
      all.width = right - all.x;
      all.height = bottom - all.y;
    }
    // The finest layer sets the resolution, so none loses detail in the width. A layer 512 pixels
    // wide shown over 256 units asks for 2 pixels per unit.
    perUnit = std::max(perUnit, static_cast<float>(SpriteArea(*sprite).w) / p.rect.width);
    shown.push_back({sprite, p.rect});
    places.insert(places.end(), {p.rect.x, p.rect.y, p.rect.width, p.rect.height});
  }
  // Merging a single layer would save no blending, so it is left to DrawPlaced.
  if (end - first < 2) return 0;
  // The first object of the run identifies it. A new entry has an empty key, which never equals
  // that of a run of two or more, so the picture is built on first use.
  Composite& composite = composites_[placed[first].object];
  if (composite.key != key || composite.places != places) {
    composite.key = key;
    composite.places = places;
    // Dropping the old picture lets its cached SDL texture expire, and Purge or TextureFor then
    // destroys it.
    composite.picture = nullptr;
    const int w = static_cast<int>(std::ceil(all.width * perUnit));
    const int h = static_cast<int>(std::ceil(all.height * perUnit));
    if (!shown.empty() && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
      composite.picture = std::make_shared<engine::Texture>(w, h, "layers");
      auto& out = composite.picture->Pixels();
      // Layers are blended in placed order, each over the ones before it. The blend reads the
      // target first, so it relies on a new Texture starting out transparent.
      for (const Shown& layer : shown) {
        const Area a = SpriteArea(*layer.sprite);
        const auto& in = layer.sprite->texture->Pixels();
        const int stride = layer.sprite->texture->Width() * 4;
        // The layer's place in the picture, its pixels picked nearest.
        const int x0 = static_cast<int>(std::lround((layer.rect.x - all.x) * perUnit));
        const int y0 = static_cast<int>(std::lround((layer.rect.y - all.y) * perUnit));
        const int lw = std::max(1, static_cast<int>(std::lround(layer.rect.width * perUnit)));
        const int lh = std::max(1, static_cast<int>(std::lround(layer.rect.height * perUnit)));
        for (int y = std::max(0, y0); y < std::min(h, y0 + lh); ++y)
          for (int x = std::max(0, x0); x < std::min(w, x0 + lw); ++x) {
            // Since x - x0 stays below lw, the integer division stays below a.w. With a.w = 100
            // and lw = 200, the last column gives 199 * 100 / 200 = 99.
            const int sx = a.x + (x - x0) * a.w / lw;
            const int sy = a.y + (y - y0) * a.h / lh;
            const unsigned char* src = &in[static_cast<size_t>(sy * stride + sx * 4)];
            unsigned char* dst = &out[static_cast<size_t>((y * w + x) * 4)];
            const float sa = src[3] / 255.0f;
            if (sa <= 0.0f) continue;
            const float da = dst[3] / 255.0f;
            // The usual "over" blend for colours not multiplied by their alpha, hence the division
            // by oa; the skip above keeps oa above 0. With sa = 0.5 over an opaque pixel, 200 on
            // 100 gives (100 + 50) / 1 = 150.
            const float oa = sa + da * (1.0f - sa);
            for (int k = 0; k < 3; ++k)
              dst[k] = static_cast<unsigned char>(std::lround((src[k] * sa + dst[k] * da * (1.0f - sa)) / oa));
            dst[3] = static_cast<unsigned char>(std::lround(oa * 255.0f));
          }
      }
    }
  }
  // Stamped even when there is no picture, so a run of hidden layers keeps its entry while it
  // stays in the scene.
  composite.lastFrame = frame_;
  if (composite.picture) DrawTexture(composite.picture, WholeOf(*composite.picture), all, {1, 1, 1, placed[first].alpha});
  return end - first;
}

SceneDrawer::Area SceneDrawer::SpriteArea(const engine::Sprite& sprite) {
  // Sprite rectangles count from the bottom row of their texture.
  const int h = sprite.texture->Height();
  // In a texture 256 high, a sprite with y = 0 and height 64 starts at row 256 - 64 = 192 from the
  // top.
  Area a{static_cast<int>(sprite.rect.x), h - static_cast<int>(sprite.rect.y + sprite.rect.height),
         static_cast<int>(sprite.rect.width), static_cast<int>(sprite.rect.height)};
  // A sprite with an empty rectangle stands for its whole texture.
  if (a.w <= 0 || a.h <= 0) return WholeOf(*sprite.texture);
  return a;
}

SceneDrawer::Area SceneDrawer::WholeOf(const engine::Texture& texture) { return {0, 0, texture.Width(), texture.Height()}; }

void SceneDrawer::DrawTexture(const std::shared_ptr<engine::Texture>& texture, Area area, engine::Rect designRect,
                              engine::Color tint) {
  if (tint.a <= 0.0f) return;
  const SDL_FRect dst = ToWindow(designRect);
  // The size in whole pixels is part of the cache key when prescaling, so changes below a pixel
  // mostly reuse the same scaled copy.
  const SDL_Rect whole{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                       static_cast<int>(std::lround(dst.w)), static_cast<int>(std::lround(dst.h))};
  if (whole.w <= 0 || whole.h <= 0) return;
  // The software renderer scales and blends in two slow passes: it gets the picture scaled once,
  // at the size it is shown, and only blends it every frame.
  const bool prescale = software_;
  SDL_Texture* t = prescale ? TextureFor(texture, area, whole.w, whole.h) : TextureFor(texture, area, 0, 0);
  if (!t) return;
  // The tint is stored on the cached texture, which several objects may share, so it is set again
  // before each copy.
  SDL_SetTextureColorMod(t, Byte(tint.r), Byte(tint.g), Byte(tint.b));
  SDL_SetTextureAlphaMod(t, Byte(tint.a));
  // An opaque picture shown whole is copied, not blended.
  const auto entry = textures_.find(TextureKey{texture.get(), area.x, area.y, area.w, area.h, prescale ? whole.w : 0,
                                               prescale ? whole.h : 0});
  const bool opaque = entry != textures_.end() && entry->second.opaque && Byte(tint.a) == 255;
  SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (prescale) {
    SDL_RenderCopy(renderer_, t, nullptr, &whole);
  } else {
    const SDL_Rect src{area.x, area.y, area.w, area.h};
    SDL_RenderCopyF(renderer_, t, &src, &dst);
  }
}

// Returns the cached texture or makes one. A width of 0 uploads the whole source at its own size,
// and the caller picks the area when copying; otherwise only the area is scaled to width x height.
// The cache keeps ownership, so callers must not destroy the result. Null means it could not be
// made.
SDL_Texture* SceneDrawer::TextureFor(const std::shared_ptr<engine::Texture>& texture, Area area, int width,
                                     int height) {
  const TextureKey key{texture.get(), area.x, area.y, area.w, area.h, width, height};
  auto it = textures_.find(key);
  // The key holds a bare address, which a new texture may reuse after the old one is freed. The
  // weak pointer tells the two apart, and an expired entry is replaced below.
  if (it != textures_.end() && !it->second.source.expired()) {
    it->second.lastFrame = frame_;
    return it->second.texture;
  }
  if (it != textures_.end()) {
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
  }
  if (texture->Width() <= 0 || texture->Height() <= 0) return nullptr;
  SDL_Texture* t = nullptr;
  if (width <= 0) {
    t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, texture->Width(),
                          texture->Height());
    if (t) SDL_UpdateTexture(t, nullptr, texture->Pixels().data(), texture->Width() * 4);
  } else {
    // This surface borrows the texture's pixels without copying them, so it must be freed while
    // the texture lives. It is only read from, which is why the const can be cast away.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(texture->Pixels().data()),
                                                             texture->Width(), texture->Height(), 32,
                                                             texture->Width() * 4, SDL_PIXELFORMAT_ABGR8888);
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (source && scaled) {
      // Without blending the blit copies alpha as it is; blending would mix the picture with the
      // empty target.
      SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
      SDL_Rect from{area.x, area.y, area.w, area.h};
      if (SDL_BlitScaled(source, &from, scaled, nullptr) == 0) t = SDL_CreateTextureFromSurface(renderer_, scaled);
    }
    if (scaled) SDL_FreeSurface(scaled);
    if (source) SDL_FreeSurface(source);
  }
  if (!t) {
    kLog.Warning("cannot make a texture of " + texture->Name() + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  bool opaque = true;
  const auto& pixels = texture->Pixels();
  // Only the area shown is checked, and the first pixel that is not fully opaque ends both loops.
  for (int y = area.y; opaque && y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x)
      if (pixels[static_cast<size_t>((y * texture->Width() + x) * 4 + 3)] != 255) {
        opaque = false;
        break;
      }
  textures_[key] = {texture, t, frame_, opaque};
  return t;
}

// Each pixel size is opened once and kept until the drawer is destroyed. A failure is not cached,
// so opening is tried again on later calls, but the warning is given only once.
TTF_Font* SceneDrawer::FontOfSize(int pixels) {
  if (auto it = fonts_.find(pixels); it != fonts_.end()) return it->second;
  TTF_Font* font = fontPath_.empty() ? nullptr : TTF_OpenFont(fontPath_.c_str(), pixels);
  if (!font && !fontReported_) {
    fontReported_ = true;
    kLog.Warning(fontPath_.empty() ? std::string("no font for Chinese text; texts are not drawn")
                                   : "cannot open the font " + fontPath_.string() + ": " + TTF_GetError());
  }
  if (font) fonts_[pixels] = font;
  return font;
}

bool SceneDrawer::DrawText(const std::string& text, engine::Rect box, engine::Color color, float size, bool centred) {
  if (text.empty() || box.width <= 0 || box.height <= 0) return true;
  const SDL_FRect area = ToWindow(box);
  // The design size is scaled to window pixels, so glyphs are rendered at the size they are shown
  // and not stretched. Size 26 at a scale of 1.5 gives 39; 6 is the least.
  const int pixels = std::max(6, static_cast<int>(std::lround(size * box_.scaleY)));
  const int wrap = std::max(1, static_cast<int>(area.w));
  // Everything that shapes the glyph picture is in the key, with the text last: "39|300|l|Hello".
  // Colour is left out because the glyphs are rendered white and tinted when copied.
  const std::string key = std::to_string(pixels) + "|" + std::to_string(wrap) + (centred ? "|c|" : "|l|") + text;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TTF_Font* font = FontOfSize(pixels);
    if (!font) return false;
    // Each line of a centred text is centred too.
    TTF_SetFontWrappedAlign(font, centred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                          static_cast<Uint32>(wrap));
    if (!surface) return false;
    TextEntry entry;
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (!entry.texture) return false;
    it = texts_.emplace(key, entry).first;
  }
  TextEntry& e = it->second;
  e.lastFrame = frame_;
  SDL_SetTextureColorMod(e.texture, Byte(color.r), Byte(color.g), Byte(color.b));
  SDL_SetTextureAlphaMod(e.texture, Byte(color.a));
  // Only what fits the box is shown, from its top.
  const int shownW = std::min(e.width, static_cast<int>(area.w));
  const int shownH = std::min(e.height, static_cast<int>(area.h));
  const SDL_Rect src{0, 0, shownW, shownH};
  float x = area.x;
  float y = area.y;
  if (centred) {
    // An overlong text is already cut to the box, so the offset is then just the fraction lost in
    // rounding the box down.
    x += (area.w - static_cast<float>(shownW)) / 2;
    y += (area.h - static_cast<float>(shownH)) / 2;
  }
  const SDL_FRect dst{x, y, static_cast<float>(shownW), static_cast<float>(shownH)};
  SDL_RenderCopyF(renderer_, e.texture, &src, &dst);
  return true;
}

void SceneDrawer::FillRect(engine::Rect box, engine::Color color) {
  if (color.a <= 0) return;
  // A fully opaque fill needs no blending. The mode is set on each call because the renderer keeps
  // the last one used.
  SDL_SetRenderDrawBlendMode(renderer_, Byte(color.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
  const SDL_FRect r = ToWindow(box);
  SDL_RenderFillRectF(renderer_, &r);
}

void SceneDrawer::OutlineRect(engine::Rect box, engine::Color color) {
  if (color.a <= 0) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
  const SDL_FRect r = ToWindow(box);
  SDL_RenderDrawRectF(renderer_, &r);
}

// Paints from bottom to top: the banner, the backlog, then the advert cover, which is opaque and
// hides the other two.
void SceneDrawer::DrawOverlay(const Overlay& overlay) {
  if (overlay.banner) {
    const engine::Rect banner{0, overlay.bannerAtTop ? 0.0f : engine::kDesignHeight - engine::kBannerHeight,
                              engine::kDesignWidth, engine::kBannerHeight};
    FillRect(banner, {0.95f, 0.85f, 0.3f, 1});
    DrawText("广告 · 横幅", banner, {0.2f, 0.15f, 0.05f, 1}, kTextSize, true);
  }
  if (overlay.backlogShown) {
    FillRect({0, 0, engine::kDesignWidth, engine::kDesignHeight}, {0, 0, 0, 0.8f});
    DrawText("回想", {40, 40, engine::kDesignWidth - 80, 60}, {1, 0.85f, 0.9f, 1}, 34, true);
    float y = 120;
    // Lines sit 80 units apart from y = 120, each cut to a box 80 high, so a long page cannot run
    // into the next.
    for (const auto& line : overlay.backlog) {
      DrawText(line, {40, y, engine::kDesignWidth - 80, 80}, {1, 1, 1, 1}, kTextSize, false);
      y += 80;
    }
  }
  if (!overlay.fullScreenAdvert) return;
  FillRect({0, 0, engine::kDesignWidth, engine::kDesignHeight}, {0.05f, 0.05f, 0.08f, 1});
  const int seconds = static_cast<int>(std::ceil(std::max(0.0, overlay.advertSecondsLeft)));
  const std::string kind = overlay.advertKind == "video" ? "视频广告" : "广告";
  DrawText(kind + "\n" + std::to_string(seconds) + " 秒", {80, 460, engine::kDesignWidth - 160, 200}, {1, 1, 1, 1}, 40, true);
  const engine::Rect close = AdvertCloseButton();
  FillRect(close, {0.3f, 0.3f, 0.35f, 1});
  DrawText("×", close, {1, 1, 1, 1}, 48, true);
}

// Entries used in this frame have age 0. One last used in frame 100 survives frame 220 and goes in
// frame 221.
void SceneDrawer::Purge() {
  // Merged pictures go first: freeing one expires its entry in textures_, which the last loop then
  // removes in the same pass.
  std::erase_if(composites_, [this](const auto& entry) { return frame_ - entry.second.lastFrame > kTextKeptFrames; });
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastFrame > kTextKeptFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    // Gone, or not shown at that size for a while (the window was resized).
    if (it->second.source.expired() || frame_ - it->second.lastFrame > kTextKeptFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace device::window
