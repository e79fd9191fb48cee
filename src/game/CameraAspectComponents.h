#pragma once
// The two camera fitters placed beside the letter-box camera. Both act once, when created, on
// the screen size the device reports: the first letter-boxes the 640 x 1136 design into the
// screen through the viewport and then removes itself; the second widens the orthographic view
// of screens narrower than 9:16.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class Camera;
}

namespace ADV {

class CameraAspectComponents : public engine::Component {
  SN_COMPONENT(CameraAspectComponents)
 public:
  // The viewport for that screen, or none when the screen has the design's shape.
  static bool FitViewport(float sizeH, float sizeW, int screenWidth, int screenHeight, engine::Rect& viewport);
  // Two decimal places, halves to even.
  static float RoundToHundredths(double value);

  float _sizeH = 1136;
  float _sizeW = 640;

  void OnCreate() override;
};

class CameraAspectComponents2 : public engine::Component {
  SN_COMPONENT(CameraAspectComponents2)
 public:
  int32_t MaxDesignHeight = 1136;
  int32_t MaxDesignWidth = 640;
  float DesignRatioW = 9;
  float DesignRatioH = 16;
  float DefaultOrthographicSize = 5;

  // Applies the rule to the camera for that screen.
  void Fit(engine::Camera& camera, int screenWidth, int screenHeight) const;

  void OnCreate() override;
};

}  // namespace ADV
