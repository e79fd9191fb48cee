/*
 * Opens the dialog the row names and holds the scenario until the answer decides where it goes on.
 * The constructor reads the labels and checks the table texts at load; when the row runs,
 * DoCommand starts the one routine FlowFor picks, which shows a dialog bound to the run scope,
 * awaits the answer and turns it into a Jump. An empty label goes on after the row. The routines
 * share _enggne and flow_, through which every jump passes. When a dialog does not open, its
 * routine jumps all the same, since no answer would come to release the scenario.
 */
#include "scenario/CustomCommandShowDialog.h"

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
#include "scenario/CommandSupport.h"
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
using dialogs::DialogAnswer;

// A missing key and a value that is not text both come back empty, so callers treat either as no
// text given.
std::string TableText(const story::IVariables& variables, const std::string& key) {
  auto value = variables.TryGet(key);
  return value && value->IsString() ? value->AsString() : std::string();
}

// Separates the kinds FlowFor handles by name from those that exist only as a table row. A kind
// added to FlowFor must be listed here too, or CheckTableEntry reports it as unknown unless the
// table captions one of its buttons.
bool IsNamedKind(std::string_view kind) {
  for (std::string_view named : {kInputName, kReview, kResetToday, kEndPart, kCharaEvent, kRewardSelection,
                                 kRewardByteSelection, kStaminaMax, kCoinEmpty})
    if (kind == named) return true;
  return false;
}

std::string Entry(const std::string& kind) { return "DialogTbl[" + kind + "]"; }

// "file:line: ", the start of every line this command logs under its tag.
std::string At(const story::ScenarioRow& row) { return row.Where() + ": "; }

}  // namespace

CustomCommandShowDialog::CustomCommandShowDialog(const story::ScenarioRow& row,
                                                 engine::Handle<engine::SceneObject> transform,
                                                 const story::IVariables* variables)
    : CommandBase(row), _dialogType(row.ReadString("Arg1")), _transform(std::move(transform)) {
  // Columns a kind has no use for are not read, so they are not checked as labels either.
  if (_dialogType != kStaminaMax && _dialogType != kCoinEmpty) _yesJumpLabel = row.ReadLabel("Arg2");
  // Together the two tests mean that StaminaMax and CoinEmpty read only Arg3, InputName reads only
  // Arg2, and other kinds read both.
  if (_dialogType != kInputName) _noJumpLabel = row.ReadLabel("Arg3");
  if (variables) CheckTableEntry(*variables);
}

// Finds at load the table rows that would leave the player without a button that answers. A kind
// that is not built in passes with either caption. With a Title present, RewardSelection passes on
// OK alone, while StaminaMax gets the error with only OK and the warning with both OK and NO.
void CustomCommandShowDialog::CheckTableEntry(const story::IVariables& variables) const {
  const std::string entry = Entry(_dialogType);
  const bool yes = !TableText(variables, entry + ".OK").empty();
  const bool no = !TableText(variables, entry + ".NO").empty();
  if (!IsNamedKind(_dialogType)) {
    if (!yes && !no)
      Row().ReportError("unknown dialog kind '" + _dialogType +
                        "': not a built-in kind, and \"DialogTbl\" gives it no button caption");
    return;
  }
  // The kinds below show the table's texts; the others open dialogs with texts of their own.
  const bool answersYes = _dialogType == kRewardSelection || _dialogType == kRewardByteSelection;
  const bool answersNo = answersYes || _dialogType == kStaminaMax || _dialogType == kCoinEmpty;
  // InputName goes on for the title check alone: answersNo is false for it, so the caption checks
  // below do not apply.
  if (!answersNo && _dialogType != kInputName) return;
  if (!variables.TryGet(entry + ".Title")) {
    Row().ReportError("\"DialogTbl\" has no row '" + _dialogType + "' for the texts of this dialog",
                      Row().CellColumn("Arg1"));
  } else if (answersNo && !(answersYes && yes) && !no) {
    Row().ReportError("\"DialogTbl\" gives the '" + _dialogType + "' dialog no caption for a button that answers it",
                      Row().CellColumn("Arg1"));
  } else if (answersNo && !answersYes && yes) {
    Row().ReportWarning("\"DialogTbl\" captions the Yes button of the '" + _dialogType +
                            "' dialog, which only closes it",
                        Row().CellColumn("Arg1"));
  }
}

std::vector<std::string> CustomCommandShowDialog::GetExtraStepIds(const story::CommandBase*) const {
  return detail::WaitCustomSteps();
}

std::vector<std::string> CustomCommandShowDialog::GetJumpLabels() const {
  if (_dialogType == kStaminaMax || _dialogType == kCoinEmpty || _dialogType == kRewardSelection ||
      _dialogType == kRewardByteSelection)
    return {_noJumpLabel};
  // Arg3 is not read for InputName, so its No label would only be an empty entry here.
  if (_dialogType == kInputName) return {_yesJumpLabel};
  return {_yesJumpLabel, _noJumpLabel};
}

// Reads the texts when the row runs, not at load, so it shows what the parameters hold by then.
// With Arg1 StaminaMax, the title comes from DialogTbl[StaminaMax].Title; a text the table lacks
// stays empty.
Dialog::Setting CustomCommandShowDialog::ReadSetting(story::AdvEngine& engine) const {
  const std::string entry = Entry(_dialogType);
  const story::IVariables& table = engine.Param();
  Dialog::Setting setting;
  setting.Title = TableText(table, entry + ".Title");
  setting.Message = TableText(table, entry + ".Message");
  setting.YesButtonTitle = TableText(table, entry + ".OK");
  setting.YesButtonSubTitle = TableText(table, entry + ".OK_Sub");
  setting.NoButtonTitle = TableText(table, entry + ".NO");
  setting.NoButtonSubTitle = TableText(table, entry + ".NO_Sub");
  return setting;
}

engine::SceneObject* CustomCommandShowDialog::DialogParent() const {
  if (engine::SceneObject* parent = _transform.Get()) return parent;
  // The layer may have come after the scenario was read.
  story::SystemUi* ui = story::SystemUi::Find();
  return ui ? &ui->DialogParent() : nullptr;
}

// Prefers the system UI sitting on the dialog parent itself, then one found elsewhere. The dialog
// parent is the last resort, so there is always an object to return by reference.
engine::SceneObject& CustomCommandShowDialog::UiParent(engine::SceneObject& dialogParent) const {
  story::SystemUi* ui = dialogParent.GetComponent<story::SystemUi>();
  if (!ui) ui = story::SystemUi::Find();
  return ui ? ui->UiParent() : dialogParent;
}

// This only logs. The caller still has to jump, or the scenario would stay on this row.
void CustomCommandShowDialog::ReportNotShown() const {
  engine::Log::Warning(kTag, At(Row()) + "a dialog of the '" + _dialogType + "' kind could not be shown; going on");
}

void CustomCommandShowDialog::DoCommand(story::AdvEngine& engine) {
  // Must be set before the flow starts, because Jump and PayCharaEvent do nothing while it is
  // null.
  _enggne = &engine;
  flow_.Start(*this, FlowFor(engine), kTag);
}

// This is a plain function, not a coroutine: texts and parent are fetched at once and the chosen
// routine receives its own copies. A kind that matches none of the names falls through to the last
// line, where both buttons jump.
engine::Routine CustomCommandShowDialog::FlowFor(story::AdvEngine& engine) {
  const Dialog::Setting setting = ReadSetting(engine);
  engine::Handle<engine::SceneObject> parent(DialogParent());
  // Nobody could answer, so nothing would ever let the scenario go on.
  if (!parent) return GoOn("no system UI layer for the '" + _dialogType + "' dialog; going on");
  if (_dialogType == kInputName) return AskName(parent, setting);
  if (_dialogType == kReview) return AskReview(parent);
  if (_dialogType == kResetToday) return AskResetToday(parent);
  if (_dialogType == kEndPart) return AskEndPart(parent);
  if (_dialogType == kCharaEvent) return AskCharaEvent(parent);
  if (_dialogType == kRewardSelection || _dialogType == kRewardByteSelection)
    return AskFromTable(parent, setting, Answer::RewardedVideo, Answer::Jumps);
  if (_dialogType == kStaminaMax || _dialogType == kCoinEmpty)
    return AskFromTable(parent, setting, Answer::Ignored, Answer::Jumps);
  return AskFromTable(parent, setting, Answer::Jumps, Answer::Jumps);
}

// The text is taken by value because the coroutine may outlive the temporary string the caller
// built.
engine::Routine CustomCommandShowDialog::GoOn(std::string why) {
  engine::Log::Error(kTag, At(Row()) + why);
  Jump({});
  co_return;
}

engine::Routine CustomCommandShowDialog::AskName(engine::Handle<engine::SceneObject> parent,
                                                 Dialog::Setting setting) {
  auto dialog = co_await dialogs::Shown(Scripts::UI::InputDialog::ShowAsObservable(*parent, setting)).ClosingWith(RunScope());
  if (!dialog) {
    ReportNotShown();
    Jump({});
    co_return;
  }
  // No is not handled: it only closes the dialog.
  const auto names = co_await dialogs::YesOf(*dialog);
  // No names means the dialog ended without Yes; nothing is stored then and no jump is made.
  if (!names || !_enggne) co_return;
  // The parameters are written before the jump, so the rows at the label already see the new name.
  story::IVariables& params = _enggne->Param();
  params.Set("last_name", story::Value((*names)[0]));
  params.Set("first_name", story::Value((*names)[1]));
  // Answers "A" and "B" give last_name "A", first_name "B" and player_name "A B".
  params.Set("player_name", story::Value((*names)[0] + " " + (*names)[1]));
  Jump(_yesJumpLabel);
}

engine::Routine CustomCommandShowDialog::AskReview(engine::Handle<engine::SceneObject> parent) {
  auto dialog = co_await dialogs::Shown(Scripts::UI::ReviewDialog::ShowAsObservable(*parent)).ClosingWith(RunScope());
  if (!dialog) {
    // A player who has reviewed already is not asked again: the story simply goes on.
    Jump({});
    co_return;
  }
  switch (co_await dialogs::AnswerOf(*dialog)) {
    case DialogAnswer::Yes: Jump(_yesJumpLabel); break;
    case DialogAnswer::No: Jump(_noJumpLabel); break;
    case DialogAnswer::Closed: break;
  }
}

// Hides the header bar while the question is up and shows it again on each path that jumps,
// including the one where the dialog did not open.
engine::Routine CustomCommandShowDialog::AskResetToday(engine::Handle<engine::SceneObject> parent) {
  ShowHeader(false);
  auto dialog = co_await dialogs::Shown(Scripts::UI::ResetDialog::ShowAsObservable(UiParent(*parent), Type::ResetToday))
                    .ClosingWith(RunScope());
  if (!dialog) {
    ReportNotShown();
    Jump({});
    ShowHeader(true);
    co_return;
  }
  // Yes has no jump of its own here: RewardAd goes to the Yes label after a watched video and to
  // the No label once the failure dialog is answered with No.
  switch (co_await dialog->Answer()) {
    case DialogAnswer::Yes:
      // Watched or failed, the header comes back after the jump.
      co_await ShowRewardAd();
      ShowHeader(true);
      break;
    case DialogAnswer::No:
      Jump(_noJumpLabel);
      ShowHeader(true);
      break;
    case DialogAnswer::Closed: break;
  }
}

engine::Routine CustomCommandShowDialog::AskEndPart(engine::Handle<engine::SceneObject> parent) {
  // The end of a part shows the texts of the day reset, as its template expects.
  auto dialog = co_await dialogs::Shown(Scripts::UI::EndPartDialog::ShowAsObservable(*parent, Type::ResetToday))
                    .ClosingWith(RunScope());
  if (!dialog) {
    ReportNotShown();
    Jump({});
    co_return;
  }
  switch (co_await dialog->Answer()) {
    // As with the day reset, the jump for Yes is made inside RewardAd.
    case DialogAnswer::Yes: co_await ShowRewardAd(); break;
    case DialogAnswer::No: Jump(_noJumpLabel); break;
    case DialogAnswer::Closed: break;
  }
}

engine::Routine CustomCommandShowDialog::AskCharaEvent(engine::Handle<engine::SceneObject> parent) {
  // Too few coins never leave the command: back to the character event once the player has read
  // why nothing was paid.
  for (;;) {
    if (!parent) co_return;
    auto dialog =
        co_await dialogs::Shown(Scripts::UI::CharaEventDialog::ShowAsObservable(UiParent(*parent), Type::CharaEvent))
            .ClosingWith(RunScope());
    if (!dialog) {
      ReportNotShown();
      Jump({});
      co_return;
    }
    const DialogAnswer answer = co_await dialog->Answer();
    if (answer == DialogAnswer::No) Jump(_noJumpLabel);
    // This also ends the routine after the No jump above; only Yes goes on to the payment.
    if (answer != DialogAnswer::Yes) co_return;
    if (PayCharaEvent()) {
      Jump(_yesJumpLabel);
      co_return;
    }
    engine::SceneObject* coinsParent = DialogParent();
    if (!coinsParent) co_return;
    auto coins = co_await Dialog::Show(*coinsParent, Type::CoinEmpty).ClosingWith(RunScope());
    if (!coins) {
      ReportNotShown();
      Jump({});
      co_return;
    }
    // Only No on the coins dialog starts another round with the character event.
    if (co_await coins->Answer() != DialogAnswer::No) co_return;
    // Looked up afresh because the layer may have changed while the dialogs were awaited; the test
    // at the top of the loop catches an empty result.
    parent = engine::Handle<engine::SceneObject>(DialogParent());
  }
}

// Takes the price from "Money" and tells whether it was paid. A missing or non-integer value is
// logged and counts as 0 coins. Holding exactly the price is enough and leaves 0; one coin less
// returns false and leaves "Money" untouched.
bool CustomCommandShowDialog::PayCharaEvent() {
  if (!_enggne) return false;
  story::IVariables& params = _enggne->Param();
  const auto money = params.TryGet("Money");
  const int coins = money && money->IsInt() ? money->AsInt() : 0;
  if (!money || !money->IsInt()) engine::Log::Error(kTag, At(Row()) + "\"Money\" is not an integer parameter");
  if (coins < CharaEventPrice) return false;
  params.Set("Money", story::Value(coins - CharaEventPrice));
  return true;
}

// The two Answer values say what each button leads to for this kind. StaminaMax passes Ignored for
// Yes and Jumps for No, so a row with only an OK caption is not answerable and the story goes on
// without a dialog.
engine::Routine CustomCommandShowDialog::AskFromTable(engine::Handle<engine::SceneObject> parent,
                                                      Dialog::Setting setting, Answer yes, Answer no) {
  // A dialog without a caption on any button that leads on could only be looked at.
  const bool answerable = (yes != Answer::Ignored && !setting.YesButtonTitle.empty()) ||
                          (no != Answer::Ignored && !setting.NoButtonTitle.empty());
  if (!answerable) {
    engine::Log::Error(
        kTag, At(Row()) +
                  (IsNamedKind(_dialogType)
                       ? "\"DialogTbl\" gives the '" + _dialogType + "' dialog no caption for a button that answers it"
                       : "unknown dialog kind '" + _dialogType + "' (\"DialogTbl\" gives it no button caption)") +
                  "; going on after the row");
    Jump({});
    co_return;
  }
  auto dialog = co_await Dialog::Show(*parent, setting).ClosingWith(RunScope());
  if (!dialog) {
    ReportNotShown();
    Jump({});
    co_return;
  }
  // A button the kind does not handle only closes its dialog.
  const DialogAnswer answer = co_await dialog->Answer();
  if (answer == DialogAnswer::Closed) co_return;
  // Ignored matches neither test below, so such a button ends the routine without a jump.
  const Answer what = answer == DialogAnswer::Yes ? yes : no;
  if (what == Answer::Jumps) Jump(answer == DialogAnswer::Yes ? _yesJumpLabel : _noJumpLabel);
  if (what == Answer::RewardedVideo) co_await ShowRewardAd();
}

// Starts the advert as a routine of its own in the run scope. The caller awaits the returned
// operation, which RewardAd completes through its copy, so both must refer to one shared result.
engine::AsyncOperation<VideoOutcome> CustomCommandShowDialog::ShowRewardAd() {
  engine::AsyncOperation<VideoOutcome> outcome;
  if (engine::Engine* game = detail::GameEngine(kTag)) game->StartRoutine(RunScope(), RewardAd(outcome));
  return outcome;
}

engine::Routine CustomCommandShowDialog::RewardAd(engine::AsyncOperation<VideoOutcome> outcome) {
  if (GameAdManager* ads = GameAdManager::Instance()) {
    if (co_await ads->ShowVideo() == VideoOutcome::Watched) {
      // The jump comes before Complete because completing lets the waiting routine continue, and
      // AskResetToday brings the header back at that point.
      Jump(_yesJumpLabel);
      outcome.Complete(VideoOutcome::Watched);
      co_return;
    }
  } else {
    engine::Log::Error(kTag, At(Row()) + "no advert manager; taken as a failed video");
  }
  // Reached by a video that was not watched and by a missing advert manager alike. Without a layer
  // for the error dialog, the No label is taken at once.
  engine::SceneObject* parent = DialogParent();
  if (!parent) {
    Jump(_noJumpLabel);
    outcome.Complete(VideoOutcome::Failed);
    co_return;
  }
  auto error = co_await Dialog::Show(*parent, Type::ErrorFaildLoadingAd).ClosingWith(RunScope());
  if (!error) ReportNotShown();
  // A dialog that did not open counts as answered with No; testing it first also keeps Answer()
  // from being called on nothing.
  if (!error || co_await error->Answer() == DialogAnswer::No) {
    Jump(_noJumpLabel);
    outcome.Complete(VideoOutcome::Failed);
  }
}

void CustomCommandShowDialog::Jump(const std::string& label) {
  if (_enggne) flow_.Jump(*this, *_enggne, label, kTag);
}

// Finds the header on first use and keeps a handle for later calls. The search includes inactive
// objects, since a header that is already hidden would otherwise be missed and could not be shown
// again.
void CustomCommandShowDialog::ShowHeader(bool shown) {
  if (!header_) {
    engine::Engine* game = detail::GameEngine(kTag);
    if (game) header_ = engine::Handle<Header>(game->FindComponentOfType<Header>(engine::Inactive::Include));
  }
  if (Header* header = header_.Get()) {
    header->Owner().SetActive(shown);
  } else {
    engine::Log::Warning(kTag, At(Row()) + "no header bar in the scene");
  }
}

}  // namespace ADV
