/*
 * Shows one catalogue entry and sells its unlock for coins. A row set on Table reaches Display
 * through the subscription; a tap then either opens the detail or asks through Confirm, and a Yes
 * leads to Release, which charges the coins, marks the entry and refreshes the lists. Questions
 * and notices run in the system UI layer's scope, so they outlive the item. The remaining helpers
 * serve the screens around the list: the way back, a cached template and picture loading where
 * only the newest request counts.
 */
#include "characters/CatalogueItem.h"

#include <fmt/format.h>

#include "dialogs/Dialog.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "story/AdvEngineComponent.h"
#include "story/AssetManager.h"
#include "story/ParameterTable.h"
#include "story/SystemUi.h"
#include "story/View.h"

namespace Scripts::UI {
namespace {
constexpr engine::Logger kLog{"Catalogue"};

// A message nobody waits for: it closes itself, and the layer it is shown on owns the showing,
// so an item rebuilt meanwhile does not take it along.
engine::Routine Notify(engine::SceneObject& parent, Dialog::Setting setting) {
  co_await Dialog::Show(parent, setting);
}

void ShowMessage(engine::Engine& engine, const Dialog::Setting& setting) {
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    kLog.Error("no system UI layer for the message \"" + setting.Title + "\"");
    return;
  }
  engine.StartRoutine(ui->Scope(), Notify(ui->DialogParent(), setting));
}

Dialog::Setting ConfirmSetting(const std::string& coinText) {
  Dialog::Setting setting;
  setting.Title = "解禁";
  setting.Message = ConfirmMessage(coinText);
  setting.YesButtonTitle = "OK";
  setting.YesButtonSubTitle = "解禁";
  setting.NoButtonTitle = "Close";
  setting.NoButtonSubTitle = "关闭";
  return setting;
}

Dialog::Setting ReleasedSetting(const std::string& title) {
  Dialog::Setting setting;
  setting.Title = "解禁";
  setting.Message = title + "解禁了。";
  setting.YesButtonTitle = "Ok";
  setting.YesButtonSubTitle = "确定";
  return setting;
}
}  // namespace

// The two parts are joined without a separator, so `folder` has to bring its own trailing slash.
std::string CataloguePictures::PathOf(const story::ParameterRow& row) const {
  return std::string(folder).append(row.GetString("Path"));
}

std::string CoinText(int coin) { return fmt::format("{}金币", coin); }
std::string ConfirmMessage(const std::string& coinText) { return "要使用" + coinText + "解禁吗？"; }

story::AdvEngineComponent* CatalogueItem::Engine() {
  if (!engine) engine = engine::Handle<story::AdvEngineComponent>(story::AdvEngineComponent::Find());
  return engine.Get();
}

void CatalogueItem::OnCreate() {
  // The list sets the row right after making the item, so the item shows it at once.
  Own(Table.Subscribe([this](const CatalogueRow& row) { Display(row); }));
}

void CatalogueItem::OnStart() { engine::OnClicks(*this, _buttonGet, [this] { OnTap(); }); }

// The row is the same one as before, so the notification is forced to make Display run again on
// its current contents.
void CatalogueItem::Redisplay() { Table.SetValueAndForceNotify(Table.Value()); }

void CatalogueItem::Display(CatalogueRow row) {
  if (!row) return;
  // A row without a title leaves the text as it stands, unless TitleRequired() insists on writing
  // it.
  if (TitleRequired() || row->Has("Title"))
    if (engine::Text* title = _textTitle.Get()) title->SetText(std::string(row->GetString("Title")));
  // Remembers the state that is on display; OnTap compares it with the row to notice an unlock
  // made elsewhere.
  _isReleased = row->GetBool("IsReleased");
  if (!_isReleased) {
    if (engine::Text* coin = _textCoin.Get()) coin->SetText(CoinText(row->GetInt("Coin")));
    return;
  }
  if (engine::Image* frame = _imageFrame.Get()) frame->SetSprite(_spriteReleased);
  if (engine::Text* title = _textTitle.Get()) title->SetColor(kReleasedTitleColor);
  if (engine::Text* coin = _textCoin.Get())
    if (engine::SceneObject* badge = coin->Owner().Parent()) badge->SetActive(false);
}

void CatalogueItem::OnTap() {
  CatalogueRow row = Table.Value();
  if (!row) return;
  // The store may have unlocked the entry since it was shown (a scenario row, another list).
  if (row->GetBool("IsReleased") != _isReleased) Display(row);
  if (_isReleased) {
    ShowDetail();
    return;
  }
  // The layer the question is shown on owns it: the unlock rebuilds the list, this item with it.
  story::SystemUi* ui = story::SystemUi::Find();
  if (!ui) {
    kLog.Error("no system UI layer for the unlock question");
    return;
  }
  // The question quotes the price as the item shows it; the amount charged is read from the row
  // again in Release.
  const engine::Text* coin = _textCoin.Get();
  GetEngine().StartRoutine(ui->Scope(), Confirm(engine::Handle<CatalogueItem>(this), ui->DialogParent(),
                                                 coin ? coin->GetText() : std::string()));
}

// Holds a handle instead of `this`, because the item can be destroyed while the dialog waits for
// its answer. No dialog, or an answer other than Yes, ends here with nothing charged.
engine::Routine CatalogueItem::Confirm(engine::Handle<CatalogueItem> item, engine::SceneObject& parent,
                                       std::string coinText) {
  auto dialog = co_await Dialog::Show(parent, ConfirmSetting(coinText));
  if (!dialog) co_return;
  if (co_await dialog->Answer() != dialogs::DialogAnswer::Yes) co_return;
  if (CatalogueItem* self = item.Get()) self->Release();
}

// Checks everything before it changes anything, and reads row and money afresh because time has
// passed since the tap. With 500 coins and a price of 300, 200 remain; a price equal to the money
// is accepted, and a price of 0 passes as well.
void CatalogueItem::Release() {
  story::AdvEngineComponent* scenario = Engine();
  CatalogueRow row = Table.Value();
  if (!scenario || !row) {
    kLog.Error(fmt::format("no {} to unlock \"{}\" in", scenario ? "row" : "scenario engine", TableName.Value()));
    return;
  }
  if (row->GetBool("IsReleased")) {
    // Sold already: nothing to take, only the list to catch up.
    Display(row);
    return;
  }
  story::ParameterStore& params = scenario->Params();
  const std::string released = fmt::format("{}[{}].IsReleased", TableKey(), TableName.Value());
  if (!params.IsDefined(released)) {
    // Coins taken for an unlock that cannot be kept would be lost.
    kLog.Error("cannot unlock " + released + ": the table has no such field; no coins taken");
    return;
  }
  const int money = params.GetInt("Money");
  const int price = row->GetInt("Coin");
  if (price < 0) {
    // A negative price would pay coins for the unlock.
    kLog.Error(fmt::format("cannot unlock {}: its price {} is negative; no coins taken", released, price));
    return;
  }
  if (money < price) {
    ShowMessage(GetEngine(), Dialog::Setting(Dialog::Setting::Type::CoinEmpty));
    return;
  }
  // No return lies between these two writes, so the charge and the unlock go together.
  params.SetInt("Money", money - price);
  params.SetBool(released, true);
  const engine::Text* title = _textTitle.Get();
  ShowMessage(GetEngine(), ReleasedSetting(title ? title->GetText() : std::string()));
  // Comes last: the refresh can rebuild the list and this item with it, and the notice above still
  // needed the item's title text.
  RefreshLists();
}

// Closes the list and makes sure a screen is left to see. The previous view suffices if it is open
// and is not the hub; otherwise the hub is opened.
void LeaveList(story::View& list, story::View* hub) {
  // Read before Close(), so that closing cannot change the answer.
  story::View* from = list.PrevView();
  list.Close();
  if (from && from != hub && from->IsOpen()) return;
  if (hub) hub->Open();
  else kLog.Error("no hub screen wired");
}

// Keeps one template, for the path asked last. A failed load stores null, so the next call with
// the same path tries again.
engine::TemplatePtr CatalogueTemplate::Get(engine::Engine& engine, const std::string& path) {
  if (template_ && path_ == path) return template_;
  engine::Resources* resources = engine::Resources::Of(engine);
  template_ = resources ? resources->Load(path) : nullptr;
  path_ = path;
  return template_;
}

// Numbers each request so that late results can be told apart: if two requests get 4 and 5, the
// result of 4 is dropped whenever it arrives. Without a scenario engine `show` is called with null
// before this returns.
void CataloguePicture::Request(engine::Component& screen, story::AdvEngineComponent* scenario, std::string path,
                               std::function<void(std::shared_ptr<engine::Texture>)> show) {
  const uint64_t request = ++latest_;
  story::SystemUi* ui = story::SystemUi::Find();
  if (ui) ui->StartBusy(&screen);
  if (!scenario) {
    kLog.Error("no scenario engine to load " + path);
    if (ui) ui->StopBusy(&screen);
    show(nullptr);
    return;
  }
  // The layer may be gone by the time the picture arrives, hence a handle; `owner` only tells
  // StopBusy whose mark to clear.
  engine::Handle<story::SystemUi> layer(ui);
  const void* owner = &screen;
  scenario->Assets().LoadTextureAsync(std::move(path)).OnResult(
      screen.Scope().Guard([this, request, layer, owner, show](const std::shared_ptr<engine::Texture>& texture) {
        // A picture asked for before the newest one no longer belongs on the screen.
        if (request != latest_) return;
        if (story::SystemUi* busy = layer.Get()) busy->StopBusy(owner);
        show(texture);
      }));
}

// Raising the number makes a pending result outdated, so `show` is not called for it; the busy
// mark must therefore be cleared here.
void CataloguePicture::Stop(const engine::Component& screen) {
  ++latest_;
  if (story::SystemUi* ui = story::SystemUi::Find()) ui->StopBusy(&screen);
}

}  // namespace Scripts::UI
