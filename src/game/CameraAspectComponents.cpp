/*
 * Adapts a camera to the screen's shape in two ways. The first component compares height-to-width
 * ratios, shrinks the viewport along one axis and centres it, then destroys itself whether or not
 * it found a camera. The second stays in place and sets the orthographic size instead.
 */
#include "game/CameraAspectComponents.h"

#include <cfenv>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ADV {

float CameraAspectComponents::RoundToHundredths(double value) {
  // nearbyint follows the current rounding mode, which is to-nearest-even unless someone changed it.
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value * 100.0) / 100.0;
  std::fesetround(saved);
  return static_cast<float>(rounded);
}

bool CameraAspectComponents::FitViewport(float sizeH, float sizeW, int screenWidth, int screenHeight,
                                         engine::Rect& viewport) {
  // Both ratios are height over width, so the smaller one belongs to the wider shape.
  const float d = sizeH / sizeW;
  const float s = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);
  if (d > s) {  // wider than the design: bars left and right
    // For the 640 x 1136 design on a 1920 x 1080 screen, d is 1.775 and s is 0.5625, so width is
    // about 0.317: the viewport starts at x 0.34 and is 0.32 wide.
    const double width = static_cast<double>(s) / d;
    viewport = {RoundToHundredths((1.0 - width) * 0.5), 0.0f, RoundToHundredths(width), 1.0f};
    return true;
  }
  if (d < s) {  // taller than the design: bars above and below
    const double height = static_cast<double>(d) / s;
    viewport = {0.0f, RoundToHundredths((1.0 - height) * 0.5), 1.0f, RoundToHundredths(height)};
    return true;
  }
  return false;
}

void CameraAspectComponents::OnCreate() {
  if (auto* camera = Owner().GetComponent<engine::Camera>()) {
    const engine::Screen& screen = engine::Screen::Of(GetEngine());
    engine::Rect viewport;
    if (FitViewport(_sizeH, _sizeW, screen.Width(), screen.Height(), viewport)) camera->SetViewport(viewport);
  } else {
    engine::Log::Warning("CameraAspectComponents", "no camera beside the fitter; the viewport is left alone");
  }
  GetEngine().Destroy(*this);
}

void CameraAspectComponents2::Fit(engine::Camera& camera, int screenWidth, int screenHeight) const {
  // Set first because it is the final size for screens of 9:16 or wider; the branch below
  // overwrites it only for narrower ones.
  camera.SetOrthographicSize(DefaultOrthographicSize);
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  if (w / h < DesignRatioW / DesignRatioH) {
    camera.SetBackgroundColor({0.0f, 0.0f, 0.0f, 0.1f});
    camera.SetOrthographicSize(h / w * static_cast<float>(MaxDesignWidth) * 0.5f);
  }
}

void CameraAspectComponents2::OnCreate() {
  auto* camera = Owner().GetComponent<engine::Camera>();
  if (!camera) {
    engine::Log::Warning("CameraAspectComponents2", "no camera beside the fitter");
    return;
  }
  const engine::Screen& screen = engine::Screen::Of(GetEngine());
  Fit(*camera, screen.Width(), screen.Height());
}

}  // namespace ADV
