#pragma once
// The hub between the title and the story: Continue, Start, the character database, the costume
// catalogue and Back, the header, and the login bonus paid at every opening. Coins accrue with
// wall-clock time since the last claim up to a cap reached after nine hours, and a video triples
// them; the very first opening offers a one-time bonus for a video instead.
#include <memory>
#include <optional>
#include <string>

#include "dialogs/Dialog.h"
#include "engine/Audio.h"
#include "engine/DateTime.h"
#include "engine/Fields.h"
#include "engine/Object.h"
#include "engine/Reactive.h"
#include "engine/Routine.h"
#include "engine/UI.h"
#include "story/View.h"

enum class VideoOutcome;  // ads/GameAdManager.h

namespace story {
class AdvEngineComponent;
}

namespace ADV {

class QuillUguiMainGame;
class QuillUguiTitle;

class StartSelectPanel : public story::View {
  SN_COMPONENT(StartSelectPanel)
 public:
  static constexpr int kBonusAtCap = 2500;
  static constexpr int kSmallestBonus = 200;
  static constexpr int kVideoMultiplier = 3;
  static constexpr int kFirstLoginBonus = 10000;
  // The hub listens to the bonus dialog's buttons only this long after it has appeared.
  static constexpr double kListenDelaySeconds = 1.0;

  static void DescribeFields(engine::FieldRegistrar<StartSelectPanel>& r);

  // Opens the hub: the header, Continue as the automatic save allows, the unlock art, and the
  // login bonus when one is due.
  void Open() override;

  // Coins accrued since the last claim, by the engine's wall clock.
  int LoginBounsMoney(engine::DateTime date) const;
  static int LoginBounsMoney(engine::DateTime date, engine::DateTime now);
  // The message of the bonus dialog for that many coins.
  static std::string BonusMessage(int coin);

  // A rewarded video, awaited by the bonus flows; a failure also shows the advert error under the
  // hub, and nothing else. The tag is not used.
  engine::AsyncOperation<VideoOutcome> ShowRewardAd(const std::string& tag);

  // The clip played when coins are credited (scene data).
  void SetCoinSound(std::shared_ptr<const engine::AudioClip> clip) { _audioCoinGet = std::move(clip); }

  const engine::IReadOnlyReactiveProperty<bool>& IsReleasedDatabase() const { return _isReleasedDatabaseProperty; }
  const engine::IReadOnlyReactiveProperty<bool>& IsReleasedCostume() const { return _isReleasedCostumeProperty; }

  void OnStart() override;

 private:
  story::AdvEngineComponent* ScenarioEngine();
  engine::DateTime Now() const;
  // Adds the coins to "Money" as it reads now, stamps the claim and plays the coin sound.
  void Credit(int coins);
  void StampClaim();
  void OnContinue();
  void OnStartGame();
  void OnBack();
  engine::Routine FirstLoginBonus();
  engine::Routine LoginBonus(int coin);

  engine::Handle<story::AdvEngineComponent> engine_;
  engine::Handle<engine::Button> _btnContinue;
  engine::Handle<engine::Button> _btnStart;
  engine::Handle<engine::Button> _btnGallery;
  engine::Handle<engine::Button> _btnCatalog;
  engine::Handle<engine::Button> _btnBack;
  std::shared_ptr<const engine::AudioClip> _audioCoinGet;
  engine::Handle<engine::Image> _imgGallery;
  engine::Handle<engine::Image> _imgCatalog;
  engine::Handle<engine::Image> _imgGalleryLock;
  engine::Handle<engine::Image> _imgCatalogLock;
  engine::Handle<QuillUguiMainGame> mainGame;
  engine::Handle<QuillUguiTitle> title;
  engine::Handle<story::View> DatabaseMenuPanel;
  engine::Handle<story::View> CostumeMenuPanel;
  engine::ReactiveProperty<bool> _isReleasedDatabaseProperty{false};
  engine::ReactiveProperty<bool> _isReleasedCostumeProperty{false};
  bool artBound_ = false;
};

}  // namespace ADV
