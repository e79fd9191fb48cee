#pragma once
// The panel of recommended games shown at start: it fetches the publisher's list, shows each game
// as a picture button, counts down from 5 and closes itself. It closes unseen when there is no
// network, the list cannot be had or is empty.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/GViewButton.h"
#include "engine/AppInfo.h"
#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/Routine.h"
#include "engine/UI.h"

namespace com::lumora::stagehand::webview {

class SimpleWebview : public engine::Component {
  SN_COMPONENT(SimpleWebview)
 public:
  // Sent as "v": the version of the list format this panel reads.
  static constexpr int CurrentVersionCode = 2;
  // Followed by "_landscape" or "_portrait".
  static constexpr std::string_view kTemplatePath = "SHWebview/WebviewPanel";
  static constexpr std::string_view kHolderName = "SHWebviewInformation";
  // The payment library's class that opens links on the device.
  static constexpr std::string_view kPaymentClassName = "com.lumora.shpayutils.SHPayUtils";

  static void DescribeFields(engine::FieldRegistrar<SimpleWebview>& r);

  // Opens the panel for this package and channel, unless the local switch turns it off; onClose
  // runs exactly once, when the panel closes (at once when it is switched off).
  static void ShowWebviewInformation(std::string_view packageName, std::string_view channelName,
                                     engine::RuntimePlatform platform, std::function<void()> onClose);
  // Clears the buttons and loads the list from the address.
  void ShowWebview(std::string_view address, bool landscape);
  // Closes the panel once it may be closed; later calls do nothing.
  void OnCloseButton_Clicked();
  // Opens a game's link: the system's opener off the device, the payment library on it.
  static void openHPLink(std::string_view link);

  void SetOnCloseEvent(std::function<void()> onClose) { onCloseEvent = std::move(onClose); }
  bool IsClosable() const { return isClickable; }
  bool WasClosed() const { return isClicked; }
  const std::string& GetUrl() const { return Url; }
  bool IsLandscape() const { return landscape_; }
  const std::vector<engine::Handle<GViewButton>>& ViewButtons() const { return viewButtons; }

  void OnCreate() override;

 private:
  void OnLocalize();
  void TryReachUrl(std::string address);
  void tryParseData(const std::string& text, const std::string& address);
  // Closes without having been seen.
  void SkipLoading(const std::string& reason);
  void ShowList(const std::string& address);
  engine::Routine CountDown();
  engine::CanvasGroup* CanvasGroupOf() const;

  engine::Handle<engine::Text> TitleText;
  engine::Handle<engine::Text> CloseButtonText;
  engine::Handle<engine::Text> ContentText;
  engine::Handle<engine::Text> CountDownText;
  engine::Handle<engine::Button> CloseButton;
  engine::Handle<engine::SceneObject> WebviewCanvas;
  engine::Handle<GViewButton> ItemSample;
  engine::Handle<engine::SceneObject> ItemContents;

  std::string Url;
  bool isClickable = false;
  bool isClicked = false;
  std::function<void()> onCloseEvent;
  std::vector<engine::Handle<GViewButton>> viewButtons;
  bool landscape_ = false;
  // Answers to an earlier ShowWebview are dropped.
  uint64_t loadGeneration_ = 0;
};

}  // namespace com::lumora::stagehand::webview
