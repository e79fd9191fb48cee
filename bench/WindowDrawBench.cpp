// One frame of the story screen (heroine, page text, header) drawn off-screen at the design size
// with SDL's software renderer; the window holds 60 frames a second while this stays far below
// 16 ms (the aim is at most 4 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/SessionRunner.h"
#include "device/window/GameWindow.h"
#include "story/AdvEngineComponent.h"

namespace {

void DrawStoryScreen(benchmark::State& state) {
  app::HostOptions options;
  options.content = SN_DEFAULT_CONTENT;
  options.data = std::filesystem::temp_directory_path() / "starnotes-bench-window";
  std::filesystem::remove_all(options.data);
  options.time = app::TimeSource::Virtual;
  std::ostringstream transcript;
  app::SessionPlayer player(options, transcript);
  for (const char* line : {"wait 2", "start Demo", "wait 3", "advance", "wait 3"}) player.Execute(line);
  engine::Engine& engine = player.CurrentHost().Engine();
  if (!story::AdvEngineComponent::Find() || !story::AdvEngineComponent::Find()->CurrentPage()) {
    state.SkipWithError("the story shows no page");
    return;
  }
  device::window::WindowOptions window;
  window.width = 640;
  window.height = 1136;
  window.offscreen = true;
  std::string why;
  auto drawn = device::window::GameWindow::Open(window, &why);
  if (!drawn) {
    state.SkipWithError(why.c_str());
    return;
  }
  drawn->Draw(engine);  // the textures and the text are made once
  for (auto _ : state) drawn->Draw(engine, {}, device::window::GameWindow::Redraw::Always);
}
BENCHMARK(DrawStoryScreen)->Unit(benchmark::kMillisecond);

}  // namespace
