/*
 * Registers the placeholder's image and text as bindable fields and, at creation, disables
 * whichever of the two is actually assigned.
 */
#include "ads/ImageNativeAd.h"

#include "engine/UI.h"

void ImageNativeAd::DescribeFields(engine::FieldRegistrar<ImageNativeAd>& r) {
  r.Field("nativeAdImage", &ImageNativeAd::nativeAdImage).Field("nativeAdText", &ImageNativeAd::nativeAdText);
}

void ImageNativeAd::OnCreate() {
  if (auto* image = nativeAdImage.Get()) image->SetEnabled(false);
  if (auto* text = nativeAdText.Get()) text->SetEnabled(false);
}
