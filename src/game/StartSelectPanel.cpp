/*
 * Runs the hub between the title and the story: its buttons start, continue or leave, and each
 * opening refreshes what is unlocked and offers a login bonus. The bonus grows with the time since
 * the stamp in "LoginBonusDateTime". Open reads that stamp and starts one of two dialog routines;
 * their payments go through Credit, which adds to "Money" and writes a new stamp, so the accrual
 * restarts. Paths that end without a stamp leave the bonus to be offered again. Parameters, saves
 * and sound all come from the scenario engine, which is looked up on demand.
 */
#include "game/StartSelectPanel.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <fmt/format.h>

#include "ads/GameAdManager.h"
#include "dialogs/LoginDialog.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/GameManager.h"
#include "game/MyExtentions.h"
#include "game/QuillUguiMainGame.h"
#include "game/QuillUguiTitle.h"
#include "game/RewardAd.h"
#include "game/UnlockedLists.h"
#include "story/AdvEngineComponent.h"
#include "story/SystemUi.h"

namespace ADV {
namespace {
constexpr engine::Logger kLog{"StartSelectPanel"};

// The bonus dialog's captions; the message is only set for later logins.
Dialog::Setting BonusSetting(std::string message) {
  Dialog::Setting setting;
  setting.Message = std::move(message);
  setting.YesButtonTitle = "Ok";
  setting.YesButtonSubTitle = "确定";
  setting.NoButtonTitle = "Close";
  setting.NoButtonSubTitle = "关闭";
  return setting;
}
}  // namespace

// BuildStartSelectPanel wires the buttons and images by these strings, so a name changed here must
// change there too. That template leaves mainGame, title and the two menu panels unwired, which is
// why the click handlers test the first two before using them.
void StartSelectPanel::DescribeFields(engine::FieldRegistrar<StartSelectPanel>& r) {
  r.Field("_btnContinue", &StartSelectPanel::_btnContinue)
      .Field("_btnStart", &StartSelectPanel::_btnStart)
      .Field("_btnGallery", &StartSelectPanel::_btnGallery)
      .Field("_btnCatalog", &StartSelectPanel::_btnCatalog)
      .Field("_btnBack", &StartSelectPanel::_btnBack)
      .Field("_imgGallery", &StartSelectPanel::_imgGallery)
      .Field("_imgCatalog", &StartSelectPanel::_imgCatalog)
      .Field("_imgGalleryLock", &StartSelectPanel::_imgGalleryLock)
      .Field("_imgCatalogLock", &StartSelectPanel::_imgCatalogLock)
      .Field("mainGame", &StartSelectPanel::mainGame)
      .Field("title", &StartSelectPanel::title)
      .Field("DatabaseMenuPanel", &StartSelectPanel::DatabaseMenuPanel)
      .Field("CostumeMenuPanel", &StartSelectPanel::CostumeMenuPanel);
}

// Linear up to a cap: half of LoginBonusHours gives half of kBonusAtCap, and anything past the
// full span still gives kBonusAtCap. The cast drops the fraction, so 99.9 pays 99. Converting a
// double outside the int range is undefined, hence the lower bound before the cast.
int StartSelectPanel::LoginBounsMoney(engine::DateTime date, engine::DateTime now) {
  const double elapsedMinutes = (now - date).TotalMinutes();
  const double ratio = std::min(elapsedMinutes / (Others::GameManager::LoginBonusHours * 60.0), 1.0);
  // A clock set far back gives a large negative amount; it only has to stay below the smallest bonus.
  return static_cast<int>(std::max(ratio * kBonusAtCap, static_cast<double>(INT_MIN)));
}

int StartSelectPanel::LoginBounsMoney(engine::DateTime date) const { return LoginBounsMoney(date, Now()); }

std::string StartSelectPanel::BonusMessage(int coin) {
  return fmt::format("已累积『{}金币』\n要观看视频获得3倍奖励吗？", coin);
}

// Without a clock service the time is MinValue, so any later stamp gives a negative amount and no
// bonus is offered.
engine::DateTime StartSelectPanel::Now() const {
  const engine::IClock* clock = GetEngine().Services().clock;
  return clock ? clock->Now() : engine::DateTime::MinValue();
}

// The handle is kept between calls and filled again whenever it tests empty; callers still have to
// handle null.
story::AdvEngineComponent* StartSelectPanel::ScenarioEngine() {
  if (!engine_) engine_ = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine_.Get();
}

void StartSelectPanel::OnStart() {
  engine::OnClicks(*this, _btnContinue, [this] { OnContinue(); });
  engine::OnClicks(*this, _btnStart, [this] { OnStartGame(); });
  UnlockedLists::BindButton(*this, _btnGallery, _isReleasedDatabaseProperty, DatabaseMenuPanel,
                            Dialog::Setting::Type::NotReleasedDatabase);
  UnlockedLists::BindButton(*this, _btnCatalog, _isReleasedCostumeProperty, CostumeMenuPanel,
                            Dialog::Setting::Type::NotReleasedCatalog);
  engine::OnClicks(*this, _btnBack, [this] { OnBack(); });
}

void StartSelectPanel::OnContinue() {
  story::AdvEngineComponent* adv = ScenarioEngine();
  // Leaves the hub open when there is nothing to continue; the checks come before Close for that
  // reason.
  if (!adv || !adv->Saves().HasAutoSave()) return;
  QuillUguiMainGame* story = mainGame.Get();
  if (!story) {
    kLog.Error("no story screen wired");
    return;
  }
  Close();
  story->OpenLoadGame(adv->Saves().AutoSave());
  adv->MessageWindows().ChangeCurrentWindow("MessageWindow");
}

void StartSelectPanel::OnStartGame() {
  QuillUguiMainGame* story = mainGame.Get();
  if (!story) {
    kLog.Error("no story screen wired");
    return;
  }
  Close();
  story->OpenStartGame();
}

void StartSelectPanel::OnBack() {
  Close();
  if (QuillUguiTitle* titleScreen = title.Get()) titleScreen->Open();
  else kLog.Error("no title screen wired");
}

void StartSelectPanel::Open() {
  View::Open();
  // The header is asked for before the engine check, so it shows even when the hub has no engine
  // to work with.
  if (story::SystemUi* ui = story::SystemUi::Find()) ui->ShowHeader(true);
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) {
    kLog.Error("no scenario engine; the hub cannot open its story or bonus");
    if (engine::Button* b = _btnContinue.Get()) b->SetInteractable(false);
    return;
  }
  const story::ParameterStore& params = adv->Params();
  // Must precede HasAutoSave below, which decides from what has been read whether the button is
  // enabled.
  adv->Saves().ReadAutoSaveFromStorage();
  // An autosave alone is not enough: with "CLEAR_flag2" set and "Start_Clear" not set, the button
  // stays disabled. Once "Start_Clear" is set, the autosave decides again.
  if (engine::Button* b = _btnContinue.Get())
    b->SetInteractable(adv->Saves().HasAutoSave() && !(params.GetBool("CLEAR_flag2") && !params.GetBool("Start_Clear")));
  UnlockedLists::Refresh(params, _isReleasedDatabaseProperty, _isReleasedCostumeProperty);
  // Open runs at every showing of the hub, but the art needs only one binding to each property;
  // later openings just refresh the values.
  if (!artBound_) {
    artBound_ = true;
    Own(UnlockedLists::BindArt(_isReleasedCostumeProperty, _imgCatalog, _imgCatalogLock));
    Own(UnlockedLists::BindArt(_isReleasedDatabaseProperty, _imgGallery, _imgGalleryLock));
  }

  engine::DateTime last;
  const std::string stored = params.GetString("LoginBonusDateTime");
  try {
    last = MyExtentions::ToDate(stored);
  } catch (const DateTimeTextError&) {
    // Kept as it is: a mended value pays again at the next opening.
    kLog.Error(fmt::format("\"LoginBonusDateTime\" \"{}\" is not a date-time; no login bonus", stored));
    return;
  }
  // The bonus flows belong to the hub, not to its opening: closing the hub leaves an open bonus
  // dialog answerable.
  if (last == engine::DateTime::MinValue()) {
    engine::Log::Info("First Login Bonus!!");
    GetEngine().StartRoutine(Scope(), FirstLoginBonus());
    return;
  }
  engine::Log::Info("Login Bonus!");
  const int coin = LoginBounsMoney(last);
  // Returns without stamping, so a small amount is not lost: it keeps growing from the same stamp
  // until an opening finds it large enough.
  if (coin < kSmallestBonus) return;
  GetEngine().StartRoutine(Scope(), LoginBonus(coin));
}

// The tag is ignored, so both bonuses request the video in the same way.
engine::AsyncOperation<VideoOutcome> StartSelectPanel::ShowRewardAd(const std::string& /*tag*/) {
  return RewardAd::Show(Owner(), Scope());
}

// Stores the time as text, which Open parses back through ToDate.
void StartSelectPanel::StampClaim() {
  if (story::AdvEngineComponent* adv = ScenarioEngine())
    adv->Params().SetString("LoginBonusDateTime", Now().ToText());
}

void StartSelectPanel::Credit(int coins) {
  story::AdvEngineComponent* adv = ScenarioEngine();
  if (!adv) {
    kLog.Error(fmt::format("no scenario engine; {} coins are not credited", coins));
    return;
  }
  // "Money" as it is now; the header caps it afterwards.
  const int64_t sum = int64_t{adv->Params().GetInt("Money")} + coins;
  adv->Params().SetInt("Money", static_cast<int>(std::min<int64_t>(sum, INT_MAX)));
  StampClaim();
  if (_audioCoinGet) adv->Sound().PlaySe(_audioCoinGet);
}

engine::Routine StartSelectPanel::FirstLoginBonus() {
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    kLog.Error("no system UI layer for the login bonus");
    co_return;
  }
  auto shown = Scripts::UI::LoginDialog::Show(ui->DialogParent(), BonusSetting({}), true);
  // Called once the dialog is requested and before any answer, unlike LoginBonus, which calls it
  // only when it pays.
  Others::GameManager::LoginBonusNotification();
  auto dialog = co_await shown;
  if (!dialog) co_return;
  co_await engine::WaitSeconds{kListenDelaySeconds};
  // Pressed within the first second: the dialog has closed unheard; the bonus waits for the
  // next opening.
  if (!dialog) co_return;
  const dialogs::DialogAnswer answer = co_await dialog->Answer();
  if (answer == dialogs::DialogAnswer::No) {
    StampClaim();  // the accrual starts now, with nothing paid
  } else if (answer == dialogs::DialogAnswer::Yes) {
    // A video not watched to the end neither pays nor stamps, so the next opening offers the first
    // bonus again.
    if (co_await ShowRewardAd("FirstLoginBonus") == VideoOutcome::Watched) Credit(kFirstLoginBonus);
  }
}

engine::Routine StartSelectPanel::LoginBonus(int coin) {
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    kLog.Error("no system UI layer for the login bonus");
    co_return;
  }
  // The amount is fixed now: time spent in the dialog or the video adds nothing.
  auto dialog = co_await Scripts::UI::LoginDialog::Show(ui->DialogParent(), BonusSetting(BonusMessage(coin)), false);
  if (!dialog) co_return;
  co_await engine::WaitSeconds{kListenDelaySeconds};
  // A dialog gone by now pays nothing and leaves the stamp alone, so the accrual simply goes on.
  if (!dialog) co_return;
  const dialogs::DialogAnswer answer = co_await dialog->Answer();
  // Declining the video still pays the plain amount, whereas declining the first bonus pays
  // nothing.
  if (answer == dialogs::DialogAnswer::No) {
    Others::GameManager::LoginBonusNotification();
    Credit(coin);
  } else if (answer == dialogs::DialogAnswer::Yes) {
    // Choosing the video and not finishing it forfeits even the plain amount for now; with no new
    // stamp, it is offered again later.
    if (co_await ShowRewardAd("LoginBonus") != VideoOutcome::Watched) co_return;
    Others::GameManager::LoginBonusNotification();
    Credit(kVideoMultiplier * coin);
  }
}

}  // namespace ADV
