#pragma once
// The bridge to the maker's Android utility library: a native alert, asset text, the version and
// device texts, the share dialog. Failures give fixed fallbacks, never an error.
#include <string>
#include <string_view>

#include "engine/JavaBridge.h"

namespace com::lumora::stagehand {

class SHCoreUtils {
 public:
  SHCoreUtils() = delete;

  static constexpr std::string_view kJavaClassName = "com.lumora.shjniutils.shcoreutils.SHCoreUtils";

  // In the editor only a warning "[title]message" is written.
  static void ShowAlertDialog(std::string_view title, std::string_view message);
  // The empty text when the file cannot be read.
  static std::string ReadTextFileFromAssets(std::string_view fileName);
  // "unknown" when the library cannot tell.
  static std::string GetAppVersion();
  static std::string GetDeviceCRC();
  // Throws engine::JavaException when the library cannot be reached.
  static void SocialShare(std::string_view title, std::string_view desc, std::string_view url,
                          std::string_view imagePath);
  // The text the share dialog gets.
  static std::string ShareText(std::string_view title, std::string_view desc, std::string_view url);

 private:
  // The activity goes first; throws engine::JavaException.
  static engine::JavaValue CallWithActivity(std::string_view method, engine::JavaArgs rest);
  static std::string CallForText(std::string_view method, engine::JavaArgs rest);
};

}  // namespace com::lumora::stagehand
