#pragma once
// The framework's own share: a screenshot (or a given picture) encoded as JPEG into the data
// directory's "datas" folder, then the native share dialog with a title, a description and an
// address. No screen of this game uses it.
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "engine/Texture.h"
#include "framework/Singleton.h"

namespace com::lumora::stagehand {

class StagehandNativeShare : public SceneSingleton<StagehandNativeShare> {
  SN_COMPONENT(StagehandNativeShare)
 public:
  static constexpr const char* kFolderName = "datas";
  static constexpr const char* kFileName = "screencapture.jpg";
  // After the picture is written: the end of the next frame, then this long.
  static constexpr double kSettleSeconds = 0.2;

  void ShareScreenShot(std::string title, std::string desc, std::string url);
  // Without a picture, a screenshot instead.
  void ShareTexture(std::string title, std::string desc, std::string url, std::shared_ptr<engine::Texture> texture);
  // Outside the editor, the native share dialog.
  void Share(const std::string& title, const std::string& desc, const std::string& url, const std::string& imagePath);

 private:
  engine::Routine ShareRoutine(std::string title, std::string desc, std::string url,
                               std::shared_ptr<engine::Texture> texture);
};

}  // namespace com::lumora::stagehand
