/*
 * Writes a picture to a fixed file in the data directory and offers it to the native share dialog.
 * Both public entry points start the same routine, and a null texture tells it to take a
 * screenshot. The routine spreads over several frames: it prepares the folder, waits for the frame
 * to end, captures if needed, encodes, waits again and calls Share.
 */
#include "services/StagehandNativeShare.h"

#include <filesystem>

#include "engine/AppInfo.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/JavaBridge.h"
#include "engine/Log.h"
#include "services/SHCoreUtils.h"

namespace com::lumora::stagehand {

void StagehandNativeShare::ShareScreenShot(std::string title, std::string desc, std::string url) {
  StartRoutine(ShareRoutine(std::move(title), std::move(desc), std::move(url), nullptr));
}

void StagehandNativeShare::ShareTexture(std::string title, std::string desc, std::string url,
                                        std::shared_ptr<engine::Texture> texture) {
  StartRoutine(ShareRoutine(std::move(title), std::move(desc), std::move(url), std::move(texture)));
}

// The arguments are taken by value because the routine goes on after its caller has returned;
// references could dangle across the waits.
engine::Routine StagehandNativeShare::ShareRoutine(std::string title, std::string desc, std::string url,
                                                   std::shared_ptr<engine::Texture> texture) {
  const engine::AppInfo* app = GetEngine().Services().app;
  if (!app || app->persistentDataPath.empty()) {
    engine::Log::Error("StagehandNativeShare", "no data directory for the picture");
    co_return;
  }
  const std::filesystem::path folder = app->persistentDataPath / kFolderName;
  std::error_code ec;
  // The error_code overloads report problems without throwing. A folder that could not be created
  // shows up later, when WriteJpeg fails and ends the routine.
  if (!std::filesystem::is_directory(folder, ec)) {
    engine::Log::Info("create temp screenshot directory");
    std::filesystem::create_directories(folder, ec);
  }
  co_await engine::EndOfFrame{};
  // The frame is drawn by now, so a screenshot shows it.
  if (!texture) texture = engine::ScreenCapture::CaptureToTexture(GetEngine());
  // The same path serves each share, so the picture belongs to the latest one only.
  const std::filesystem::path image = folder / kFileName;
  if (!engine::WriteJpeg(*texture, image)) co_return;  // logged by the writer
  co_await engine::NextFrame{};
  co_await engine::EndOfFrame{};
  co_await engine::WaitSeconds{kSettleSeconds};
  Share(title, desc, url, image.string());
}

void StagehandNativeShare::Share(const std::string& title, const std::string& desc, const std::string& url,
                                 const std::string& imagePath) {
  const engine::AppInfo* app = GetEngine().Services().app;
  // Leaves before the Java bridge is asked for, so in the editor the routine still writes the
  // picture but opens no dialog.
  if (!app || app->platform == engine::RuntimePlatform::Editor) return;
  try {
    SHCoreUtils::SocialShare(title, desc, url, imagePath);
  } catch (const engine::JavaException& e) {
    engine::Log::Error("StagehandNativeShare", std::string("the share dialog did not open: ") + e.what());
  }
}

}  // namespace com::lumora::stagehand
