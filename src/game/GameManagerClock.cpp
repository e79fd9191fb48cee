#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/FrameStreams.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Notifications.h"
#include "game/GameManager.h"
#include "game/MyExtentions.h"
#include "story/AdvEngineComponent.h"
#include "story/ParameterStore.h"
#include "story/ScenarioPlayer.h"

namespace Others {
namespace {

constexpr double kPollSeconds = 0.1;
constexpr int64_t kRecoveryTicks = GameManager::RecoveryTime.Ticks();

// Written once: the minimum date-time, meaning "not running".
const std::string& MinDateText() {
  static const std::string text = engine::DateTime::MinValue().ToText();
  return text;
}

engine::DateTime Now(engine::Engine& engine) {
  const engine::IClock* clock = engine.Services().clock;
  return clock ? clock->Now() : engine::DateTime::MinValue();
}

bool IsWeekLabel(std::string_view text) {
  return std::find(GameManager::StringWeeks.begin(), GameManager::StringWeeks.end(), text) !=
         GameManager::StringWeeks.end();
}

std::string CountdownText(int64_t remainingTicks) {
  const int64_t seconds = remainingTicks / engine::TimeSpan::TicksPerSecond;
  return fmt::format("还差{:02}:{:02}", (seconds / 60) % 60, seconds % 60);
}

// Without an instance the screens still get the values of "before the first poll".
template <class T>
const engine::IReadOnlyReactiveProperty<T>& Fallback(T initial) {
  static const engine::ReactiveProperty<T> property{std::move(initial)};
  return property;
}

engine::INotifications* NotificationsOf(engine::Engine* engine) {
  engine::INotifications* service = engine ? engine->Services().notifications : nullptr;
  if (!service) engine::Log::Warning("GameManager", "no local notification service; nothing is scheduled");
  return service;
}

void Reschedule(engine::INotifications& service, int id, std::string_view title, std::string_view text,
                double delaySeconds) {
  service.Cancel(id);
  service.Schedule(id, title, text, delaySeconds);
}

}  // namespace

const engine::IReadOnlyReactiveProperty<int>& GameManager::MoneyProperty() {
  if (GameManager* self = Instance()) return self->_moneyProperty;
  return Fallback<int>(-1);
}
const engine::IReadOnlyReactiveProperty<int>& GameManager::StaminaProperty() {
  if (GameManager* self = Instance()) return self->_staminaProperty;
  return Fallback<int>(-1);
}
const engine::IReadOnlyReactiveProperty<std::string>& GameManager::StaminaTimerProperty() {
  if (GameManager* self = Instance()) return self->_staminaTimerProperty;
  return Fallback<std::string>("MAX");
}
const engine::IReadOnlyReactiveProperty<std::string>& GameManager::WeeklyProperty() {
  if (GameManager* self = Instance()) return self->_weeklyProperty;
  return Fallback<std::string>("");
}

void GameManager::LoginBonusNotification() {
  if (engine::INotifications* service = NotificationsOf(engine::Engine::Current()))
    Reschedule(*service, NotificationId2, "奖励金币", "奖励金币已积攒到上限！记得去收取哦。", LoginBonusHours * 3600.0);
}

void GameManager::NotificationRegister(double minutes) {
  if (engine::INotifications* service = NotificationsOf(&GetEngine()))
    Reschedule(*service, NotificationId, "体力恢复", "体力全恢复了！", minutes * 60.0);
}

GameManager::ScenarioEngineView GameManager::FindEngine() const {
  if (_findEngine) return _findEngine();
  // The scenario engine of the scene, looked up again when the cached one has been destroyed.
  if (!_scenarioEngine) _scenarioEngine = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  if (story::AdvEngineComponent* found = _scenarioEngine.Get())
    return ScenarioEngineView{&found->Params(), &found->Player(), found->IsLoadingBootData()};
  return {};
}

void GameManager::OnStart() {
  _lastStaminaRead.reset();
  _lastWeeklyRead.reset();
  _previousStamina = -1;
  engine::Engine& engine = GetEngine();

  // 1. Touch ends automatic advance.
  Own(engine::EveryUpdate(engine).Subscribe([this](const int64_t&) {
    const engine::Input* input = engine::Input::Of(GetEngine());
    if (!input || !input->PointerHeld()) return;
    story::ScenarioPlayer* player = FindEngine().player;
    if (player && player->IsAutoAdvance()) player->SetAutoAdvance(story::AutoAdvance::Off);
  }));

  // 2-5. The polls share one beat, so within a tick they run in the order subscribed here.
  const auto tick = _tick.AsObservable();
  Own(tick.Subscribe([this](const int64_t&) {
    _moneyProperty.SetValue(_polled.params->GetInt("Money"));
  }));
  Own(tick.Subscribe([this](const int64_t&) {
    story::ParameterStore& params = *_polled.params;
    int stamina = params.GetInt("Stamina");
    if (stamina < 0) {
      // Never shown or saved below nothing, and never fed into the notification delay.
      engine::Log::Warning("GameManager", fmt::format("\"Stamina\" {} is below 0; written back as 0", stamina));
      params.SetInt("Stamina", 0);
      stamina = 0;
    }
    if (_lastStaminaRead == stamina) return;
    _lastStaminaRead = stamina;
    StaminaStep(params, stamina);
    _staminaProperty.SetValue(stamina);
  }));
  Own(tick.Subscribe([this](const int64_t&) {
    std::string weekly = _polled.params->GetString("Weekly");
    if (_lastWeeklyRead == weekly) return;
    _lastWeeklyRead = weekly;
    if (IsWeekLabel(weekly)) _weeklyProperty.SetValue(std::move(weekly));
  }));
  Own(tick.Subscribe([this](const int64_t&) { TimerStep(*_polled.params); }));

  engine.AddRepeatingTimer(Scope(), kPollSeconds, [this] { Poll(); });
}

void GameManager::Poll() {
  const ScenarioEngineView view = FindEngine();
  if (!view.params) {
    if (!_reportedMissingEngine)
      engine::Log::Warning("GameManager", "no scenario engine in the scene; the economy clock waits");
    _reportedMissingEngine = true;
    return;
  }
  if (view.loadingBootData) return;
  // Restored afterwards: a subscriber may run a tick of its own from inside this one.
  const ScenarioEngineView outer = std::exchange(_polled, view);
  _tick.OnNext(GetEngine().Time().frameCount);
  _polled = outer;
}

void GameManager::StaminaStep(story::ParameterStore& params, int stamina) {
  if (stamina >= MaxStamina) {
    params.SetInt("Stamina", MaxStamina);
    params.SetString("StaminaTime", MinDateText());
    CancelNotification(NotificationId);
  } else {
    // A drop from full starts regeneration now; a drop from any other value keeps the interval.
    // A value above the cap was full too, though the cap written back was never read in between.
    if (_previousStamina >= MaxStamina) params.SetString("StaminaTime", Now(GetEngine()).ToText());
    NotificationRegister(30.0 * (MaxStamina - stamina));
  }
  _previousStamina = stamina;
}

void GameManager::RestartInterval() {
  // The next stamina step runs as after a full bar: below full it writes "StaminaTime" = now and
  // reschedules notification 100, at full it clears the time.
  _previousStamina = MaxStamina;
  _lastStaminaRead.reset();
}

void GameManager::ReportStaminaTime(const std::string& text, std::string_view problem) {
  if (_badStaminaTime == text) return;
  engine::Log::Error("GameManager", fmt::format("\"StaminaTime\" {}: '{}'; the interval restarts now", problem, text));
  _badStaminaTime = text;
  RestartInterval();
}

void GameManager::TimerStep(story::ParameterStore& params) {
  const std::string text = params.GetString("StaminaTime");
  engine::DateTime start;
  try {
    start = MyExtentions::ToDate(text);
  } catch (const DateTimeTextError&) {
    ReportStaminaTime(text, "is not a date-time");
    return;
  }
  const engine::DateTime now = Now(GetEngine());
  const int stamina = _staminaProperty.Value();
  if (start == engine::DateTime::MinValue()) {
    _badStaminaTime.reset();
    // Below full with no interval running, regeneration would never start again.
    if (stamina >= 0 && stamina < MaxStamina) {
      engine::Log::Warning(
          "GameManager",
          fmt::format("stamina {} is below full with no \"StaminaTime\"; the interval restarts now", stamina));
      RestartInterval();
    }
    return;
  }
  // The clock was set forward and back again (or the text was damaged): regeneration would
  // otherwise stop for as long as the time lies ahead.
  if (start.Ticks() - now.Ticks() > kRecoveryTicks) {
    ReportStaminaTime(text, "lies more than one interval ahead of the clock");
    return;
  }
  // A clock stuck at the end of the calendar, or an interval that would end beyond it, cannot be
  // counted; reported once.
  if (now.Ticks() >= engine::DateTime::MaxTicks || start.Ticks() > engine::DateTime::MaxTicks - kRecoveryTicks) {
    if (!_reportedCalendarEnd)
      engine::Log::Error("GameManager", fmt::format("\"StaminaTime\" '{}' at {} lies at the end of the calendar; "
                                                    "stamina does not regenerate",
                                                    text, now.ToText()));
    _reportedCalendarEnd = true;
    return;
  }
  _badStaminaTime.reset();

  // In ticks, so no arithmetic leaves the date range.
  const int64_t next = start.Ticks() + kRecoveryTicks;
  std::string timer;
  if (next <= now.Ticks()) {
    const int64_t recovered = stamina + (now.Ticks() - start.Ticks()) / kRecoveryTicks;
    if (recovered > MaxStamina) {
      params.SetString("StaminaTime", MinDateText());
      params.SetInt("Stamina", MaxStamina);
      timer = "MAX";
    } else {
      // The part of an interval beyond the whole ones is dropped: the next starts now.
      if (recovered != stamina) {
        params.SetString("StaminaTime", now.ToText());
        params.SetInt("Stamina", static_cast<int>(recovered));
      }
      timer = CountdownText(kRecoveryTicks);
    }
  } else {
    timer = CountdownText(next - now.Ticks());
  }
  _staminaTimerProperty.SetValue(std::move(timer));
}

void GameManager::CancelNotification(int id) {
  if (engine::INotifications* service = NotificationsOf(&GetEngine())) service->Cancel(id);
}

}  // namespace Others
