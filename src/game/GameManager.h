#pragma once
// The economy clock: polls the parameter store ten times a second, publishes coins, stamina,
// the stamina timer text and the weekday label, regenerates stamina by the wall clock and keeps
// the full-stamina notification in step. The economy's fixed numbers stay class-level so screens
// read them without an instance.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/DateTime.h"
#include "engine/Object.h"
#include "engine/Reactive.h"
#include "engine/Routine.h"
#include "framework/Singleton.h"

enum class VideoOutcome;  // ads/GameAdManager.h

namespace story {
class AdvEngineComponent;
class ParameterStore;
class ScenarioPlayer;
}  // namespace story

namespace Others {

class GameManager : public com::lumora::stagehand::SceneSingleton<GameManager> {
  SN_COMPONENT(GameManager)

 public:
  static constexpr int MaxStamina = 6;
  // Stamina one rewarded video gives back.
  static constexpr int RecoverStamina = 4;
  static constexpr int MaxMoney = 999999;
  // Hours for the login bonus to reach its cap.
  static constexpr int LoginBonusHours = 9;
  // Local notification: stamina is full again.
  static constexpr int NotificationId = 100;
  // Local notification: the login bonus has reached its cap.
  static constexpr int NotificationId2 = 101;
  // Time to regenerate one stamina point.
  static constexpr engine::TimeSpan RecoveryTime = engine::TimeSpan::FromTicks(30 * engine::TimeSpan::TicksPerMinute);
  // Not calendar order (THU before WED and TUE): a label's position is also its slot in the
  // header's weekday image list, so the order must stay as it is.
  static constexpr std::array<std::string_view, 7> StringWeeks{"SUN", "MON", "THU", "WED", "TUE", "FRI", "SAT"};

  // The economy clock's values, from the instance placed in the scene. Each hands a new
  // subscriber its current value; before the first poll they are -1, -1, "MAX" and "".
  static const engine::IReadOnlyReactiveProperty<int>& MoneyProperty();
  static const engine::IReadOnlyReactiveProperty<int>& StaminaProperty();
  static const engine::IReadOnlyReactiveProperty<std::string>& StaminaTimerProperty();
  static const engine::IReadOnlyReactiveProperty<std::string>& WeeklyProperty();

  // A rewarded video for stamina, the only way a video adds any: a watched one adds
  // RecoverStamina (up to MaxStamina) to the stored value, records the time in
  // "StaminaRecoverVideoTime" and then runs onComplete; a failed one shows the advert error and
  // runs onError once the player has closed it. Either callback may be empty.
  static void ShowRecoveryVideo(std::function<void()> onComplete = nullptr, std::function<void()> onError = nullptr);
  // The same for a routine: `co_await GameManager::ShowRecoveryVideo(scope)` gives Watched once
  // the refill is paid, Failed once the advert error has been closed. The flow belongs to the
  // scope and ends with it.
  static engine::AsyncOperation<VideoOutcome> ShowRecoveryVideo(engine::OwnerScope& owner);

  // Notification 101, nine hours from now (the hub calls it when the bonus is claimed).
  static void LoginBonusNotification();
  // Notification 100, the given number of minutes from now.
  void NotificationRegister(double minutes);

  // The scenario engine as the clock sees it. `player` may be absent (no automatic advance to
  // end); without `params` the polls do nothing.
  struct ScenarioEngineView {
    story::ParameterStore* params = nullptr;
    story::ScenarioPlayer* player = nullptr;
    bool loadingBootData = false;
  };
  // Where the clock finds the scenario engine, asked on every tick and frame so a replaced
  // engine is picked up; set before the first frame.
  void SetScenarioEngineFinder(std::function<ScenarioEngineView()> finder) { _findEngine = std::move(finder); }

  // One tick of the four polls (money, stamina, weekday, timer), as the 0.1-second timer runs it.
  void Poll();

  void OnStart() override;

 private:
  ScenarioEngineView FindEngine() const;
  void PayRecoveryVideo();
  static bool CanShowRecoveryVideo();
  static engine::Routine RecoveryVideo(engine::Handle<GameManager> clock,
                                       std::function<void(VideoOutcome)> report);
  void StaminaStep(story::ParameterStore& params, int stamina);
  void TimerStep(story::ParameterStore& params);
  void RestartInterval();
  void ReportStaminaTime(const std::string& text, std::string_view problem);
  void CancelNotification(int id);

  engine::ReactiveProperty<int> _moneyProperty{-1};
  engine::ReactiveProperty<int> _staminaProperty{-1};
  engine::ReactiveProperty<std::string> _staminaTimerProperty{std::string("MAX")};
  engine::ReactiveProperty<std::string> _weeklyProperty{std::string()};

  std::function<ScenarioEngineView()> _findEngine;
  mutable engine::Handle<story::AdvEngineComponent> _scenarioEngine;
  // The engine of the tick now running, found once for all four polls.
  ScenarioEngineView _polled;
  engine::Subject<int64_t> _tick;
  // Polls run only when the value read differs from the last one.
  std::optional<int> _lastStaminaRead;
  std::optional<std::string> _lastWeeklyRead;
  int _previousStamina = -1;
  // The last unusable "StaminaTime" text, so it is reported once.
  std::optional<std::string> _badStaminaTime;
  bool _reportedCalendarEnd = false;
  bool _reportedMissingEngine = false;
};

}  // namespace Others
