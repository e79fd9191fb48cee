#pragma once
// A native-advert placeholder laid out in a screen; it keeps itself invisible.
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class ImageNativeAd : public engine::Component {
  SN_COMPONENT(ImageNativeAd)
 public:
  static void DescribeFields(engine::FieldRegistrar<ImageNativeAd>& r);

  void OnCreate() override;

 private:
  engine::Handle<engine::Image> nativeAdImage;
  engine::Handle<engine::Text> nativeAdText;
};
