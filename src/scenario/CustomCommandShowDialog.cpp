#include "scenario/CustomCommandShowDialog.h"

#include <memory>
#include <utility>

#include "ads/GameAdManager.h"
#include "dialogs/CharaEventDialog.h"
#include "dialogs/EndPartDialog.h"
#include "dialogs/InputDialog.h"
#include "dialogs/ResetDialog.h"
#include "dialogs/ReviewDialog.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/Header.h"
#include "story/AdvEngine.h"
#include "story/Scenario.h"
#include "story/SystemUi.h"

namespace ADV {

namespace {

constexpr const char* kTag = "CustomCommandShowDialog";

constexpr std::string_view kInputName = "InputName";
constexpr std::string_view kReview = "Review";
constexpr std::string_view kResetToday = "ResetToday";
constexpr std::string_view kEndPart = "EndPart";
constexpr std::string_view kCharaEvent = "CharaEvent";
constexpr std::string_view kRewardSelection = "RewardSelection";
constexpr std::string_view kRewardByteSelection = "RewardByteSelection";
constexpr std::string_view kStaminaMax = "StaminaMax";
constexpr std::string_view kCoinEmpty = "CoinEmpty";

using Type = Dialog::Setting::Type;

std::string TableText(story::AdvEngine& engine, const std::string& key) {
  auto value = engine.Param().TryGet(key);
  return value && value->IsString() ? value->AsString() : std::string();
}

}  // namespace

CustomCommandShowDialog::CustomCommandShowDialog(const story::ScenarioRow& row,
                                                 engine::Handle<engine::SceneObject> transform)
    : CommandBase(row), _dialogType(row.ReadString("Arg1")), _transform(std::move(transform)) {
  // Columns a kind has no use for are not read, so they are not checked as labels either.
  if (_dialogType != kStaminaMax && _dialogType != kCoinEmpty) _yesJumpLabel = row.ReadLabel("Arg2");
  if (_dialogType != kInputName) _noJumpLabel = row.ReadLabel("Arg3");
}

std::vector<std::string> CustomCommandShowDialog::GetExtraStepIds(const story::CommandBase*) const {
  return detail::WaitCustomSteps();
}

std::vector<std::string> CustomCommandShowDialog::GetJumpLabels() const {
  if (_dialogType == kStaminaMax || _dialogType == kCoinEmpty || _dialogType == kRewardSelection ||
      _dialogType == kRewardByteSelection)
    return {_noJumpLabel};
  if (_dialogType == kInputName) return {_yesJumpLabel};
  return {_yesJumpLabel, _noJumpLabel};
}

Dialog::Setting CustomCommandShowDialog::ReadSetting(story::AdvEngine& engine) const {
  const std::string entry = "DialogTbl[" + _dialogType + "]";
  Dialog::Setting setting;
  setting.Title = TableText(engine, entry + ".Title");
  setting.Message = TableText(engine, entry + ".Message");
  setting.YesButtonTitle = TableText(engine, entry + ".OK");
  setting.YesButtonSubTitle = TableText(engine, entry + ".OK_Sub");
  setting.NoButtonTitle = TableText(engine, entry + ".NO");
  setting.NoButtonSubTitle = TableText(engine, entry + ".NO_Sub");
  return setting;
}

engine::SceneObject* CustomCommandShowDialog::DialogParent() const {
  if (engine::SceneObject* parent = _transform.Get()) return parent;
  // The layer may have come after the scenario was read.
  story::SystemUi* ui = story::SystemUi::Find();
  return ui ? &ui->DialogParent() : nullptr;
}

engine::SceneObject& CustomCommandShowDialog::UiParent(engine::SceneObject& dialogParent) const {
  story::SystemUi* ui = dialogParent.GetComponent<story::SystemUi>();
  if (!ui) ui = story::SystemUi::Find();
  return ui ? ui->UiParent() : dialogParent;
}

void CustomCommandShowDialog::DoCommand(story::AdvEngine& engine) {
  _enggne = &engine;
  running_ = true;
  const Dialog::Setting setting = ReadSetting(engine);

  engine::SceneObject* parent = DialogParent();
  if (!parent) {
    // Nobody could answer, so nothing would ever let the scenario go on.
    engine::Log::Error(std::string("[") + kTag + "]" + Row().Where() + ": no system UI layer for the '" + _dialogType +
                       "' dialog; going on");
    Jump({});
  } else if (_dialogType == kInputName) {
    ShowInputName(*parent, setting);
  } else if (_dialogType == kReview) {
    ShowReview(*parent);
  } else if (_dialogType == kResetToday) {
    ShowResetToday(*parent);
  } else if (_dialogType == kEndPart) {
    ShowEndPart(*parent);
  } else if (_dialogType == kCharaEvent) {
    ShowCharaEvent(*parent);
  } else if (_dialogType == kRewardSelection || _dialogType == kRewardByteSelection) {
    ShowTableDialog(*parent, setting, Answer::RewardedVideo, Answer::Jumps);
  } else if (_dialogType == kStaminaMax || _dialogType == kCoinEmpty) {
    ShowTableDialog(*parent, setting, Answer::Ignored, Answer::Jumps);
  } else {
    ShowTableDialog(*parent, setting, Answer::Jumps, Answer::Jumps);
  }
  running_ = false;
}

template <class D>
void CustomCommandShowDialog::WhenShown(const engine::Observable<D*>& shown, std::function<void(D&)> onShown,
                                        std::function<void()> orElse) {
  auto delivered = std::make_shared<bool>(false);
  shown
      .Subscribe(
          [delivered, onShown = std::move(onShown), life = life_.Watch()](D* const& dialog) {
            *delivered = true;
            if (!life.expired() && dialog) onShown(*dialog);
          },
          [this, delivered, orElse = std::move(orElse), life = life_.Watch()] {
            if (*delivered || life.expired()) return;
            // A player who has reviewed already is not asked again: the story simply goes on.
            if (_dialogType != kReview)
              engine::Log::Warning(std::string("[") + kTag + "]" + Row().Where() + ": a dialog of the '" +
                                   _dialogType + "' kind could not be shown; going on");
            if (orElse)
              orElse();
            else
              Jump({});
          })
      .Forget();
}

void CustomCommandShowDialog::ShowInputName(engine::SceneObject& parent, const Dialog::Setting& setting) {
  WhenShown<Scripts::UI::InputDialog>(
      Scripts::UI::InputDialog::ShowAsObservable(parent, setting), [this](Scripts::UI::InputDialog& dialog) {
        std::move(dialog.OnClickYesAsObservable().Subscribe(
                      [this, life = life_.Watch()](const Scripts::UI::InputDialog::Texts& names) {
                        if (life.expired() || !_enggne) return;
                        story::IVariables& params = _enggne->Param();
                        params.Set("last_name", story::Value(names[0]));
                        params.Set("first_name", story::Value(names[1]));
                        params.Set("player_name", story::Value(names[0] + " " + names[1]));
                        Jump(_yesJumpLabel);
                      }))
            .AddTo(dialog);
      });
}

void CustomCommandShowDialog::ShowReview(engine::SceneObject& parent) {
  WhenShown<Scripts::UI::ReviewDialog>(
      Scripts::UI::ReviewDialog::ShowAsObservable(parent), [this](Scripts::UI::ReviewDialog& dialog) {
        std::move(dialog.OnClickYesAsObservable().Subscribe([this, life = life_.Watch()](const engine::Unit&) {
          if (!life.expired()) Jump(_yesJumpLabel);
        })).AddTo(dialog);
        std::move(dialog.OnClickNoAsObservable().Subscribe([this, life = life_.Watch()](const engine::Unit&) {
          if (!life.expired()) Jump(_noJumpLabel);
        })).AddTo(dialog);
      });
}

void CustomCommandShowDialog::ShowResetToday(engine::SceneObject& parent) {
  ShowHeader(false);
  WhenShown<Scripts::UI::ResetDialog>(
      Scripts::UI::ResetDialog::ShowAsObservable(UiParent(parent), Type::ResetToday),
      [this](Scripts::UI::ResetDialog& dialog) {
        std::move(dialog.OnClickYesAsObservable().Subscribe([this, life = life_.Watch()](const engine::Unit&) {
          if (life.expired()) return;
          auto showHeader = [this, life] {
            if (!life.expired()) ShowHeader(true);
          };
          ShowRewardAd(showHeader, showHeader);
        })).AddTo(dialog);
        std::move(dialog.OnClickNoAsObservable().Subscribe([this, life = life_.Watch()](const engine::Unit&) {
          if (life.expired()) return;
          Jump(_noJumpLabel);
          ShowHeader(true);
        })).AddTo(dialog);
      },
      [this] {
        Jump({});
        ShowHeader(true);
      });
}

void CustomCommandShowDialog::ShowEndPart(engine::SceneObject& parent) {
  // The end of a part shows the texts of the day reset, as its template expects.
  WhenShown<Scripts::UI::EndPartDialog>(
      Scripts::UI::EndPartDialog::ShowAsObservable(parent, Type::ResetToday),
      [this](Scripts::UI::EndPartDialog& dialog) {
        std::move(dialog.OnClickYesAsObservable().Subscribe([this, life = life_.Watch()](const engine::Unit&) {
          if (!life.expired()) ShowRewardAd();
        })).AddTo(dialog);
        std::move(dialog.OnClickNoAsObservable().Subscribe([this, life = life_.Watch()](const engine::Unit&) {
          if (!life.expired()) Jump(_noJumpLabel);
        })).AddTo(dialog);
      });
}

void CustomCommandShowDialog::ShowCharaEvent(engine::SceneObject& parent) {
  WhenShown<Scripts::UI::CharaEventDialog>(
      Scripts::UI::CharaEventDialog::ShowAsObservable(UiParent(parent), Type::CharaEvent),
      [this](Scripts::UI::CharaEventDialog& dialog) {
        std::move(dialog.OnClickYesAsObservable().Subscribe([this, life = life_.Watch()](const engine::Unit&) {
          if (!life.expired()) PayCharaEvent();
        })).AddTo(dialog);
        std::move(dialog.OnClickNoAsObservable().Subscribe([this, life = life_.Watch()](const engine::Unit&) {
          if (!life.expired()) Jump(_noJumpLabel);
        })).AddTo(dialog);
      });
}

void CustomCommandShowDialog::PayCharaEvent() {
  if (!_enggne) return;
  story::IVariables& params = _enggne->Param();
  const auto money = params.TryGet("Money");
  const int coins = money && money->IsInt() ? money->AsInt() : 0;
  if (!money || !money->IsInt())
    engine::Log::Error(std::string("[") + kTag + "]" + Row().Where() + ": \"Money\" is not an integer parameter");
  if (coins < CharaEventPrice) {
    engine::SceneObject* parent = DialogParent();
    if (!parent) return;
    // Back to the character event once the player has read why nothing was paid.
    WhenShown<Dialog>(Dialog::ShowAsObservable(*parent, Type::CoinEmpty), [this](Dialog& dialog) {
      std::move(dialog.OnClickNoAsObservable().Subscribe([this, life = life_.Watch()](const engine::Unit&) {
        if (!life.expired() && _enggne) DoCommand(*_enggne);
      })).AddTo(dialog);
    });
    return;
  }
  params.Set("Money", story::Value(coins - CharaEventPrice));
  Jump(_yesJumpLabel);
}

void CustomCommandShowDialog::ShowTableDialog(engine::SceneObject& parent, const Dialog::Setting& setting, Answer yes,
                                              Answer no) {
  if (setting.YesButtonTitle.empty() && setting.NoButtonTitle.empty())
    engine::Log::Warning(std::string("[") + kTag + "]" + Row().Where() + ": \"DialogTbl\" gives the '" + _dialogType +
                         "' dialog no button caption; nobody can answer it");
  auto answer = [this](Answer what, const std::string& label) {
    return [this, what, label, life = life_.Watch()](const engine::Unit&) {
      if (life.expired()) return;
      if (what == Answer::Jumps) Jump(label);
      if (what == Answer::RewardedVideo) ShowRewardAd();
    };
  };
  WhenShown<Dialog>(Dialog::ShowAsObservable(parent, setting), [=, this](Dialog& dialog) {
    // A button the kind does not handle only closes its dialog.
    if (yes != Answer::Ignored)
      std::move(dialog.OnClickYesAsObservable().Subscribe(answer(yes, _yesJumpLabel))).AddTo(dialog);
    if (no != Answer::Ignored)
      std::move(dialog.OnClickNoAsObservable().Subscribe(answer(no, _noJumpLabel))).AddTo(dialog);
  });
}

void CustomCommandShowDialog::ShowRewardAd(std::function<void()> onComplete, std::function<void()> afterFailure) {
  auto failed = [this, afterFailure, life = life_.Watch()] {
    if (life.expired()) return;
    engine::SceneObject* parent = DialogParent();
    if (!parent) {
      Jump(_noJumpLabel);
      if (afterFailure) afterFailure();
      return;
    }
    WhenShown<Dialog>(
        Dialog::ShowAsObservable(*parent, Type::ErrorFaildLoadingAd),
        [this, afterFailure](Dialog& dialog) {
          auto closed = [this, afterFailure, life = life_.Watch()](const engine::Unit&) {
            if (life.expired()) return;
            Jump(_noJumpLabel);
            if (afterFailure) afterFailure();
          };
          std::move(dialog.OnClickNoAsObservable().Subscribe(closed)).AddTo(dialog);
        },
        [this, afterFailure] {
          Jump(_noJumpLabel);
          if (afterFailure) afterFailure();
        });
  };
  GameAdManager* ads = GameAdManager::Instance();
  if (!ads) {
    engine::Log::Error(std::string("[") + kTag + "]" + Row().Where() + ": no advert manager; taken as a failed video");
    failed();
    return;
  }
  ads->ShowVideo(
      [this, onComplete = std::move(onComplete), life = life_.Watch()] {
        if (life.expired()) return;
        Jump(_yesJumpLabel);
        if (onComplete) onComplete();
      },
      failed);
}

void CustomCommandShowDialog::Jump(const std::string& label) {
  if (!_enggne) return;
  if (label.empty() && running_) {
    // A raise inside the run is undone before the wait starts; the end of the frame comes after.
    detail::RaiseAtEndOfFrame(*_enggne, life_.Watch(), kTag);
    return;
  }
  _enggne->RaiseCustomTrigger();
  if (!label.empty()) _enggne->JumpScenario(label);
}

void CustomCommandShowDialog::ShowHeader(bool shown) {
  if (!header_) {
    engine::Engine* game = detail::GameEngine(kTag);
    if (game) header_ = engine::Handle<Header>(game->FindComponentOfType<Header>(engine::Inactive::Include));
  }
  if (Header* header = header_.Get()) {
    header->Owner().SetActive(shown);
  } else {
    engine::Log::Warning(std::string("[") + kTag + "]" + Row().Where() + ": no header bar in the scene");
  }
}

}  // namespace ADV
