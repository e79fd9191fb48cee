#pragma once
// The title screen: to the hub (after a screenshot kept for sharing), the daily short story (free
// once a day, otherwise for a video) and the privacy policy; and the taps scene buttons bind to.
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "story/LoadWaitView.h"
#include "story/SaveLoadView.h"
#include "story/View.h"

enum class VideoOutcome;  // ads/GameAdManager.h

namespace ADV {

class QuillUguiMainGame;
class StartSelectPanel;

class QuillUguiTitle : public story::View {
  SN_COMPONENT(QuillUguiTitle)
 public:
  static constexpr const char* kSimpleGameLabel = "SimpleGame";

  static void DescribeFields(engine::FieldRegistrar<QuillUguiTitle>& r);

  void OnTapStart();
  void OnTapSelect();
  void OnTapLoad();
  void OnTapConfig();
  void OnTapGallery();
  void OnTapDownLoad();
  void OnTapStartLabel(std::string label);
  // The chapter is in: the loading-wait view's close event is emptied, the story starts at the
  // label.
  void OnCloseLoadChapter(std::string startLabel);
  // A rewarded video; a failure shows the advert error under the title. The tag is not used.
  engine::AsyncOperation<VideoOutcome> ShowRewardAd(const std::string& tag);

  // The publisher's web address with "/static/PrivacyPolicy.html".
  static std::string PrivacyPolicyUrl();

  void OnStart() override;

 protected:
  void OnOpen() override;

 private:
  // Closes the title and opens the view with the title to return to.
  void OpenReturningHere(story::View* view);
  bool SimpleGameIsFree();
  engine::Routine SimpleGame();

  engine::Handle<QuillUguiMainGame> mainGame;
  engine::Handle<story::View> config;
  engine::Handle<story::SaveLoadView> load;
  engine::Handle<story::View> gallery;
  engine::Handle<story::LoadWaitView> download;
  engine::Handle<engine::SceneObject> downloadButton;
  engine::Handle<StartSelectPanel> startSelectPanel;
  engine::Handle<engine::Button> _btnMainGame;
  engine::Handle<engine::Button> _btnSimpleGame;
  engine::Handle<engine::Button> _btnPrivacypolicy;
  // 0 shows while the short story is free, 1 while it needs a video.
  std::vector<engine::Handle<engine::SceneObject>> _simpleGameTitles;
  // The buttons the scene binds to the tap operations.
  engine::Handle<engine::Button> _btnStart;
  engine::Handle<engine::Button> _btnLoad;
  engine::Handle<engine::Button> _btnConfig;
  engine::Handle<engine::Button> _btnGallery;
  engine::Handle<engine::Button> _btnDownLoad;
};

}  // namespace ADV
