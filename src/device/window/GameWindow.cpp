/*
 * Runs the game's window on SDL: events go in through PumpEvents, and pictures come out through
 * Draw and Capture. Mouse and finger positions are turned into renderer pixels, then through the
 * drawer's last letter box into design coordinates, where the scene is hit-tested. A press only
 * records its target; the release decides between a tap, the end of a drag, focus on an input
 * field and moving the story on. Draw and Capture store the overlay they were given, and the
 * pointer code reads it to know whether an advert covers the game. The Push functions queue
 * made-up SDL events, which take the same path as the player's own.
 */
#include "device/window/GameWindow.h"

#include <SDL.h>

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "device/window/Fonts.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "engine/UI.h"

namespace device::window {
namespace {

constexpr engine::Logger kLog{"Window"};

// Removes one UTF-8 character, not one byte: continuation bytes (10xxxxxx) go first, then the byte
// that leads them. With the bytes 61 E4 B8 AD, the loop drops AD and B8, the last line drops E4,
// and "a" is left. Empty text stays empty.
void EraseLastCharacter(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

// The left and top edges count as inside, the right and bottom ones do not, so two rectangles side
// by side never both claim a point.
bool Inside(const engine::Rect& r, engine::Vector2 p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}

}  // namespace

// Both numbers must fill their side of the separator completely: "540x960" gives 540 and 960,
// while "540x", "540x960px" and "540 x960" give nothing. A number too large for an int fails in
// from_chars, and a negative one parses but fails the range check.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  int w = 0;
  int h = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto a = std::from_chars(begin, begin + x, w);
  auto b = std::from_chars(begin + x + 1, end, h);
  if (a.ec != std::errc() || a.ptr != begin + x || b.ec != std::errc() || b.ptr != end) return std::nullopt;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{w, h};
}

struct GameWindow::Impl {
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // off-screen only
  SDL_Renderer* renderer = nullptr;
  engine::Handle<engine::SceneObject> pressed;
  // True from an accepted press until the next release, even if the press found no control; this
  // tells a click on the bare page from a release without a press.
  bool pressedSomewhere = false;
  // A press over a scroll list that moves far enough drags the list instead of tapping.
  engine::Handle<engine::ScrollRect> dragList;
  float dragFrom = 0.0f;  // design y where the press or the last drag step was
  bool dragging = false;
  engine::Vector2 pointer;  // window pixels, where the mouse was last seen
  engine::Handle<engine::InputField> focused;
  // The focused field's text as edited here: loaded when the field gets the focus, and handed back
  // whole after each edit.
  std::string typed;
  // Remembers that Skip(true) was sent, so that key repeats do not send it again.
  bool ctrl = false;

  // The renderer goes first, because it draws on the surface or window freed after it.
  ~Impl() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    // SDL's video and events stay up for the rest of the process: quitting them unloads the
    // display libraries while their own allocations are still held, and a game that restarts
    // opens its window again.
  }
};

GameWindow::GameWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The drawer was made with the renderer that Impl destroys, so it has to go before Impl does.
GameWindow::~GameWindow() {
  drawer_.reset();
  if (impl_ && impl_->focused) SDL_StopTextInput();
}

// Every early return drops impl, whose destructor frees whatever had been created by then. A
// missing font is no failure: the drawer then gets an empty path and the window still opens.
std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string* error) {
  const auto fail = [error](std::string why) -> std::unique_ptr<GameWindow> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  // Off-screen drawing goes to a surface in memory, so only the event queue is needed and the
  // video subsystem is not asked for.
  const Uint32 wanted = options.offscreen ? SDL_INIT_EVENTS : SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  if (SDL_InitSubSystem(wanted) != 0) return fail(std::string("SDL: ") + SDL_GetError());
  if (options.offscreen) {
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl->surface) return fail(std::string("SDL: ") + SDL_GetError());
    impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
  } else {
    // A fixed size, as a phone's screen: the game fits its design to the screen it starts on.
    // The finger's own events carry touches; no mouse events are made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) return fail(std::string("SDL: ") + SDL_GetError());
    impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
  }
  if (!impl->renderer) return fail(std::string("SDL renderer: ") + SDL_GetError());
  std::string why;
  auto font = FindFontFor("zh-cn", &why);
  if (!font) kLog.Warning("no font with Chinese glyphs (" + why + "); install fonts-wqy-microhei or fonts-noto-cjk");
  // The constructor is private, which rules out std::make_unique here.
  std::unique_ptr<GameWindow> window(new GameWindow(std::move(impl)));
  window->drawer_ = std::make_unique<SceneDrawer>(window->impl_->renderer, font.value_or(std::filesystem::path()));
  return window;
}

bool GameWindow::Offscreen() const { return impl_->options.offscreen; }

// Measured in renderer pixels, which can outnumber the window's points on a high-density screen.
// The requested width is the starting value should the query write nothing.
int GameWindow::Width() const {
  int w = impl_->options.width;
  int h = 0;
  SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  return w;
}

int GameWindow::Height() const {
  int w = 0;
  int h = impl_->options.height;
  SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  return h;
}

// The object that takes a tap at the point: the one hit, or the nearest above it with a click
// handler; nullptr when nothing takes it (a dimmer or a background swallows it).
engine::SceneObject* Taker(engine::SceneObject* hit) {
  // The search runs from the hit object upwards, so the innermost handler wins. A dead or disabled
  // handler does not count, and the search goes on to the parent.
  for (engine::SceneObject* o = hit; o; o = o->Parent())
    for (const auto& c : o->AllComponents())
      if (c->IsAlive() && c->Enabled() && dynamic_cast<const engine::IPointerClickHandler*>(c.get())) return o;
  return nullptr;
}

// A press outside the letter box or under a full-screen advert records nothing, so its release
// cannot become a tap. Otherwise the target, the list under the point and the starting height are
// kept for PointerMoved and PointerUp.
void GameWindow::PointerDown(engine::Engine& engine, float x, float y) {
  const engine::LetterBox& box = CurrentLetterBox();
  if (!box.Contains({x, y}) || lastOverlay_.fullScreenAdvert) return;
  const engine::Vector2 point = box.ToDesign({x, y});
  if (auto* input = engine::Input::Of(engine)) input->Press(point);
  engine::SceneObject* target = Taker(engine::HitTest(engine, point));
  impl_->pressed = target;
  impl_->pressedSomewhere = true;
  impl_->dragList = engine::ScrollAt(engine, point);
  impl_->dragFrom = point.y;
  impl_->dragging = false;
  drawer_->SetPressed(target);
}

void GameWindow::PointerMoved(float x, float y) {
  // Stored before the early return, since Wheel needs the position even when nothing is pressed.
  impl_->pointer = {x, y};
  engine::ScrollRect* list = impl_->dragList.Get();
  if (!impl_->pressedSomewhere || !list) return;
  const float at = CurrentLetterBox().ToDesign({x, y}).y;
  // A little wobble of the finger is still a tap.
  constexpr float kDragStart = 12.0f;
  if (!impl_->dragging) {
    if (std::abs(at - impl_->dragFrom) < kDragStart) return;
    impl_->dragging = true;
    // Once a drag starts, the control under the finger is let go and loses its pressed look.
    impl_->pressed.Reset();
    drawer_->SetPressed(nullptr);
  }
  // The first step includes the distance covered before the drag began. Pressed at 500, a move to
  // 495 is under the threshold and does nothing; a move to 480 scrolls by 20, and a further one to
  // 470 by 10.
  list->ScrollBy(impl_->dragFrom - at);
  impl_->dragFrom = at;
}

void GameWindow::Wheel(engine::Engine& engine, IWindowActions& actions, int dy) {
  // A full-screen advert covers the game, as for presses.
  if (lastOverlay_.fullScreenAdvert) return;
  const engine::LetterBox& box = CurrentLetterBox();
  engine::ScrollRect* list =
      box.Contains(impl_->pointer) ? engine::ScrollAt(engine, box.ToDesign(impl_->pointer)) : nullptr;
  constexpr float kWheelStep = 100.0f;  // design pixels a notch
  // One notch up gives dy 1 and scrolls by -100, the same direction as dragging the list
  // downwards; two notches down give 200. Without a list under the pointer only an upward turn has
  // an effect.
  if (list) list->ScrollBy(-kWheelStep * static_cast<float>(dy));
  else if (dy > 0) actions.Backlog();
}

void GameWindow::PointerUp(engine::Engine& engine, IWindowActions& actions, float x, float y) {
  // The press is read out and cleared before any return below, so no path leaves a stale press,
  // drag or highlight for the next one.
  engine::SceneObject* pressed = impl_->pressed.Get();
  const bool wasDown = impl_->pressedSomewhere;
  const bool dragged = std::exchange(impl_->dragging, false);
  impl_->pressed.Reset();
  impl_->pressedSomewhere = false;
  impl_->dragList.Reset();
  drawer_->SetPressed(nullptr);
  const engine::LetterBox& box = CurrentLetterBox();
  if (!box.Contains({x, y})) return;
  const engine::Vector2 point = box.ToDesign({x, y});
  // This comes before the engine's input and the hit test, so nothing under the advert sees the
  // release.
  if (lastOverlay_.fullScreenAdvert) {
    if (Inside(SceneDrawer::AdvertCloseButton(), point)) actions.CloseAdvert();
    return;  // the advert covers the game
  }
  // Sent even after a drag, which ends below without a tap.
  if (auto* input = engine::Input::Of(engine)) input->Release(point);
  if (!wasDown || dragged) return;
  engine::SceneObject* hit = engine::HitTest(engine, point);
  engine::SceneObject* target = Taker(hit);
  // The story moves on only if the press found no control either; pressing a button and letting go
  // over the page does nothing.
  if (!target) {
    // A click on the page itself moves the story on; the game refuses it under a dialog.
    if (!pressed) actions.Advance();
    return;
  }
  if (target != pressed) return;  // let go over something else: no tap
  // An input field takes the focus instead of a tap. One that is not interactable leaves the
  // present focus as it is.
  if (auto* field = target->GetComponent<engine::InputField>()) {
    if (field->IsInteractableNow()) Focus(field);
    return;
  }
  // Tapping any other control ends typing before the tap is sent.
  Focus(nullptr);
  engine::TapAt(engine, point);
  // A disabled control swallows the tap; only one that takes it is the player's action.
  const auto* control = target->GetComponent<engine::Selectable>();
  // A click handler without a Selectable has nothing that could disable it, so it counts as the
  // player's action.
  if (!control || control->IsInteractableNow()) actions.Tapped(*target);
}

// Choosing the field that already has the focus changes nothing, so the typed text is not
// reloaded. Null ends typing and stops SDL's text events.
void GameWindow::Focus(engine::InputField* field) {
  if (field == impl_->focused.Get()) return;
  impl_->focused = field;
  drawer_->SetFocused(field);
  if (field) {
    impl_->typed = field->GetText();
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

// Edits the kept text and hands all of it to the field; without a focused field the input is
// dropped. With a limit of 5 and "hello" typed, an "x" is cut off again at once, so the next
// backspace gives "hell".
void GameWindow::TypeInto(const std::string& text, bool erase) {
  engine::InputField* field = impl_->focused.Get();
  if (!field) return;
  if (erase) EraseLastCharacter(impl_->typed);
  else impl_->typed += text;
  // What the field will hold, so that the next key edits that and not what was clipped away.
  if (const int limit = field->CharacterLimit(); limit > 0)
    impl_->typed = std::string(engine::Utf8Prefix(impl_->typed, static_cast<size_t>(limit)));
  field->SetTextFromUser(impl_->typed);
}

void GameWindow::ReportSize(engine::Engine& engine) {
  // The game sees the window as its screen, so its fitters letter-box the design into it.
  engine::Screen* screen = engine.Services().screen;
  // Called from both PumpEvents and Draw, so the screen is told only when a side differs.
  if (screen && (screen->Width() != Width() || screen->Height() != Height())) screen->SetSize(Width(), Height());
}

bool GameWindow::PumpEvents(engine::Engine& engine, IWindowActions& actions) {
  ReportSize(engine);
  // The focused field may have gone since the last call; its leftover text and its focus mark in
  // the drawer go too.
  if (impl_->focused.Get() == nullptr && impl_->typed.size()) impl_->typed.clear();
  if (!impl_->focused) drawer_->SetFocused(nullptr);
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // The loop still empties the queue after this; only the return value tells the caller to
        // stop.
        open = false;
        break;
      case SDL_WINDOWEVENT:
        // Makes the next Draw paint even if the scene looks the same.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) exposed_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        impl_->pointer = {static_cast<float>(e.button.x) * OutputScale(), static_cast<float>(e.button.y) * OutputScale()};
        // Mouse events that SDL derives from touches are skipped, because the finger events below
        // already handle those; taking both would press twice.
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          PointerDown(engine, static_cast<float>(e.button.x) * OutputScale(), static_cast<float>(e.button.y) * OutputScale());
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          PointerMoved(static_cast<float>(e.motion.x) * OutputScale(), static_cast<float>(e.motion.y) * OutputScale());
        break;
      case SDL_FINGERMOTION:
        // Finger positions run from 0 to 1 across the window, so they are multiplied by the size
        // in pixels and need no OutputScale: 0.5 of a width of 1080 is 540.
        PointerMoved(e.tfinger.x * static_cast<float>(Width()), e.tfinger.y * static_cast<float>(Height()));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          PointerUp(engine, actions, static_cast<float>(e.button.x) * OutputScale(),
                    static_cast<float>(e.button.y) * OutputScale());
        break;
      case SDL_FINGERDOWN:
        PointerDown(engine, e.tfinger.x * static_cast<float>(Width()), e.tfinger.y * static_cast<float>(Height()));
        break;
      case SDL_FINGERUP:
        PointerUp(engine, actions, e.tfinger.x * static_cast<float>(Width()), e.tfinger.y * static_cast<float>(Height()));
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.y != 0) Wheel(engine, actions, e.wheel.y);
        break;
      case SDL_TEXTINPUT:
        TypeInto(e.text.text, false);
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        // Handled ahead of the focus check, so Ctrl skips even while a field is being typed into.
        if (key == SDLK_LCTRL || key == SDLK_RCTRL) {
          if (!impl_->ctrl) actions.Skip(true);
          impl_->ctrl = true;
          break;
        }
        if (impl_->focused) {
          // Typing: the keys edit the field; Enter or Esc ends it.
          if (key == SDLK_BACKSPACE) TypeInto({}, true);
          else if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE) Focus(nullptr);
          // Ends the case for every key, so letters typed into a field do not also act as
          // shortcuts. The characters themselves arrive as SDL_TEXTINPUT.
          break;
        }
        // Placed after the typing branch: a held backspace keeps erasing, but a held Enter
        // advances only once.
        if (e.key.repeat) break;
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) actions.Advance();
        else if (key == SDLK_a) actions.ToggleAuto();
        else if (key == SDLK_ESCAPE) actions.Escape();
        else if (key == SDLK_F5) actions.QuickSave();
        else if (key == SDLK_F9) actions.QuickLoad();
        break;
      }
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_LCTRL || e.key.keysym.sym == SDLK_RCTRL) {
          if (impl_->ctrl) actions.Skip(false);
          impl_->ctrl = false;
        }
        break;
      default:
        break;
    }
  }
  return open;
}

// Pixels per window point: 1080 pixels over 540 points give 2, so a mouse x of 100 becomes 200. It
// is 1 off-screen, and also when the window reports no width.
float GameWindow::OutputScale() const {
  // Mouse positions are in window points; a high-density screen has more pixels per point.
  if (!impl_->window) return 1.0f;
  int points = 0;
  int h = 0;
  SDL_GetWindowSize(impl_->window, &points, &h);
  return points > 0 ? static_cast<float>(Width()) / static_cast<float>(points) : 1.0f;
}

bool GameWindow::Draw(engine::Engine& engine, const Overlay& overlay, Redraw redraw) {
  ReportSize(engine);
  // Stored before the early return below, so the pointer code knows of an advert even when no new
  // frame is painted.
  lastOverlay_ = overlay;
  const uint64_t look = drawer_->Look(engine, Width(), Height(), overlay);
  // The look is a number standing for the whole frame. An equal one skips the painting unless the
  // window lost its contents or the caller insists.
  if (look == shown_ && !exposed_ && redraw == Redraw::IfChanged) return false;
  drawer_->Draw(engine, Width(), Height(), overlay);
  SDL_RenderPresent(impl_->renderer);
  shown_ = look;
  exposed_ = false;
  return true;
}

// The painter keeps this window, the engine and the screen by reference, so all three must live as
// long as it can be called. It captures with an empty overlay and gives null when the sizes
// differ.
void GameWindow::PaintCapturesOf(engine::Engine& engine, engine::Screen& screen) {
  screen.SetPainter([this, &engine, &screen]() -> std::shared_ptr<engine::Texture> {
    if (Width() != screen.Width() || Height() != screen.Height()) return nullptr;
    return Capture(engine);
  });
}

std::shared_ptr<engine::Texture> GameWindow::Capture(engine::Engine& engine, const Overlay& overlay) {
  lastOverlay_ = overlay;
  // What was presented may be gone from the renderer: the picture is drawn anew.
  drawer_->Draw(engine, Width(), Height(), overlay);
  // The renderer now holds a picture that was never presented, so the next Draw must paint again.
  exposed_ = true;
  const int w = Width();
  const int h = Height();
  std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // Read before any present. On a little-endian machine this packed format lies in memory as R, G,
  // B, A, with rows of w * 4 bytes and no padding.
  if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), w * 4) != 0) {
    kLog.Warning(std::string("cannot read the window's pixels: ") + SDL_GetError());
    return nullptr;
  }
  return std::make_shared<engine::Texture>(w, h, std::move(rgba), "screenshot");
}

bool GameWindow::Screenshot(const std::filesystem::path& path, engine::Engine& engine, const Overlay& overlay) {
  auto picture = Capture(engine, overlay);
  // A failed capture returns false without touching the path.
  return picture && engine::WritePng(*picture, path);
}

namespace {
// The zeroed event leaves its mouse id at 0, so PumpEvents does not take it for a touch and skip
// it.
void PushButton(Uint32 type, int x, int y, Uint32 windowId) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  e.button.windowID = windowId;
  SDL_PushEvent(&e);
}
}  // namespace

// Window points, as the mouse reports them.
void GameWindow::PushPress(int x, int y) {
  PushButton(SDL_MOUSEBUTTONDOWN, x, y, impl_->window ? SDL_GetWindowID(impl_->window) : 0);
}

void GameWindow::PushRelease(int x, int y) {
  PushButton(SDL_MOUSEBUTTONUP, x, y, impl_->window ? SDL_GetWindowID(impl_->window) : 0);
}

// Both events are queued together and handled in this order, so the release finds the press
// already recorded.
void GameWindow::PushClick(int x, int y) {
  PushPress(x, y);
  PushRelease(x, y);
}

// An unknown name queues nothing. A known one queues a press and a release, with the repeat flag
// left at 0 so that the shortcuts accept it. No text event is made: typing into a field needs
// PushText.
bool GameWindow::PushKey(const std::string& name) {
  const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
  if (key == SDLK_UNKNOWN) return false;
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.windowID = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
    SDL_PushEvent(&e);
  }
  return true;
}

void GameWindow::PushWheel(int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = dy;
  SDL_PushEvent(&e);
}

void GameWindow::PushMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // Window points, as for clicks; PumpEvents scales them to pixels.
  e.motion.x = x;
  e.motion.y = y;
  e.motion.windowID = impl_->window ? SDL_GetWindowID(impl_->window) : 0;
  SDL_PushEvent(&e);
}

void GameWindow::PushText(const std::string& text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The event holds a fixed-size buffer and longer text is cut to fit, so long input has to be
  // sent in several calls.
  SDL_strlcpy(e.text.text, text.c_str(), sizeof e.text.text);
  SDL_PushEvent(&e);
}

}  // namespace device::window
