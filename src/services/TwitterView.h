#pragma once
// Sharing a screenshot with a text and an address through the Android share sheet: the capture
// of the screen to "image.png" in the data directory, and the share intent with its chooser.
// Errors of the Android calls reach the caller as engine::JavaException.
#include <optional>
#include <string>

#include "engine/Routine.h"

class TwitterView {
 public:
  static constexpr const char* kCaptureFileName = "image.png";

  // The screen as "image.png" in the persistent data directory, written at the end of the frame.
  static engine::AsyncOperation<bool> ScreenCapture();
  // The persistent data directory followed by "/image.png".
  static std::string GetScreenCaptureUrl();

  static void Share(const std::string& text);
  static void Share(const std::string& text, const std::string& address);
  static void Share(const std::string& text, const std::string& address, const std::string& imagePath);

 private:
  static void _Share(const std::optional<std::string>& text, const std::optional<std::string>& address,
                     const std::optional<std::string>& imagePath);
};
