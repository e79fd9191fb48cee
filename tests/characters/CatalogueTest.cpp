/*
 * Runs the costume and database catalogues end to end: a test writes a tab-separated sheet, boots
 * the scenario engine on it, opens a list screen, then checks texts, dialogs, coins and unlock
 * flags. The screens and the tests meet in the scenario's parameter store, so a test can set Money
 * or an IsReleased field there and watch the screens follow. Order matters: coins are set before a
 * purchase, a list is opened before its items are looked up, and frames must run before pictures
 * show. The last test reads the game's own tables instead of a written sheet.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/CatalogueTemplates.h"
#include "characters/CostumeCatalogue.h"
#include "characters/DatabaseCatalogue.h"
#include "dialogs/Dialog.h"
#include "dialogs/DialogTemplates.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Layout.h"
#include "engine/UI.h"
#include "game/MenuPanel.h"
#include "game/ScreenTemplates.h"
#include "story/AdvEngineComponent.h"
#include "story/ParameterTable.h"
#include "story/SystemUi.h"
#include "support/TestWorld.h"

namespace characters_test {
namespace {

using Scripts::UI::CostumeItem;
using Scripts::UI::CostumeItemTab;
using Scripts::UI::DatabaseItem;

// Groups A, B, A, A: a1 and a3 are unlocked, a2 between them is not; b1 is alone in B.
const std::string kCostumes =
    "#scope system\n"
    "Key\tTitle:string\tType:string\tDescription:string\tDate:string\tPath:string\tCoin:int\tIsReleased:bool\n"
    "a1\t春衣\t日常\t第一件\tA\tclothes000000\t100\ttrue\n"
    "b1\t夏衣\t祭典\t第二件\tB\tclothes010200\t200\tfalse\n"
    "a2\t秋衣\t日常\t第三件\tA\tclothes010100\t300\tfalse\n"
    "a3\t冬衣\t外套\t第四件\tA\tno_such_picture\t150\ttrue\n";
// With no Date column there is nothing to group by, so these rows form one flat list. Entry 1 is
// locked at 500 coins and entry 2 starts unlocked, which lets one sheet cover both kinds of tap.
const std::string kDatabase =
    "#scope system\n"
    "Key\tTitle:string\tDescription:string\tPath:string\tCoin:int\tIsReleased:bool\n"
    "1\t初遇\t雨天\tStill/Still001\t500\tfalse\n"
    "2\t祭典\t烟花\tStill/Still002\t800\ttrue\n";

// The catalogues on a sheet of their own (images from the game's content), the dialog
// templates and the system-UI layer, booted.
class CatalogueStage {
 public:
  // The sheet must be on disk before the scenario engine is spawned, because the engine is given
  // the folder and loads it while booting. A test that needs other rows passes its own table text,
  // header line first and fields split by tabs.
  explicit CatalogueStage(const std::string& costumes = kCostumes, const std::string& database = kDatabase) {
    const std::filesystem::path content = world.DataDir() / "sheet";
    // Money starts at 0, so a test that buys something has to set coins itself. Catalog_flag
    // starts false, which is what keeps the menu's list closed in the menu test.
    Write(content / "params" / "Params.tsv",
          "Name\tType\tDefault\tScope\nMoney\tint\t0\tsystem\nCatalog_flag\tbool\tfalse\tsystem\n"
          "CLEAR_flag2\tbool\tfalse\tsystem\n");
    // The file name becomes the table's name in the store: row b1 of this file is reached as
    // CostumeTbl[b1].IsReleased.
    Write(content / "params" / "tables" / "CostumeTbl.tsv", costumes);
    Write(content / "params" / "tables" / "DatabaseTbl.tsv", database);
    // The scenario is a single label that ends at once, so no story row changes a parameter while
    // a test runs.
    Write(content / "scenario" / "10_start.tsv", "Command\tArg1\tArg2\tArg3\tArg4\tArg5\tArg6\tText\n*Start\nEnd\n");
    RegisterDialogTemplates(world.Resources());
    scenario = testing_support::Spawn<story::AdvEngineComponent>(world.Engine(), "AdvEngine", content,
                                                                 world.DataDir() / "data");
    engine::SceneObject& canvas = world.Engine().CreateObject("Canvas");
    ui = canvas.CreateChild("SystemUI").AddComponent<story::SystemUi>();
    screens = Scripts::UI::BuildCatalogueScreens(canvas, world.Resources());
    // Boot data loads over several frames. The loop leaves as soon as loading is done, and the
    // limit of 120 frames keeps a boot that never finishes from hanging the test run.
    for (int i = 0; i < 120 && scenario->IsLoadingBootData(); ++i) world.RunFrames(1);
  }

  // An ofstream does not create folders, so the parents are made first. The stream is a temporary
  // that closes at the end of its statement, so the whole text is in the file before anything
  // reads it.
  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  // Hands out the scenario's own store by reference, so a value set here is the one the screens
  // work with.
  story::ParameterStore& Params() { return scenario->Params(); }
  // Opens the list and lets it and its tabs build.
  void OpenCostumes() {
    screens.costumeList->Open();
    world.RunFrames(2);
  }
  void OpenDatabase() {
    screens.databaseList->Open();
    world.RunFrames(2);
  }
  std::vector<CostumeItemTab*> Tabs() { return screens.costumeList->Tabs(); }
  // TableName holds the row's key, such as "a1", not the name of a table. The search asks the tabs
  // afresh on each call, which matters after an unlock: the group's items are replaced then, and a
  // pointer found earlier must not be used any more. Gives null when no tab has the key.
  CostumeItem* Costume(const std::string& key) {
    for (CostumeItemTab* tab : Tabs())
      for (CostumeItem* item : tab->Items())
        if (item->TableName.Value() == key) return item;
    return nullptr;
  }
  DatabaseItem* Entry(const std::string& key) {
    for (DatabaseItem* item : screens.databaseList->Items())
      if (item->TableName.Value() == key) return item;
    return nullptr;
  }
  // Fields are found by name, spelled just as the component declares them. The cast gives null for
  // a target of another type, and callers use the result unchecked, so the name has to belong to a
  // text field.
  static engine::Text* TextOf(engine::Component& c, std::string_view field) {
    return dynamic_cast<engine::Text*>(engine::GetFieldTarget(c, field));
  }
  static engine::Button* ButtonOf(engine::Component& c, std::string_view field) {
    return dynamic_cast<engine::Button*>(engine::GetFieldTarget(c, field));
  }
  // Asks whether the object is active together with its parents, so a part of a closed screen does
  // not count as shown. A target that is no component gives false. Whether an image is enabled is
  // a separate question, which the picture tests ask through Enabled().
  static bool Shown(engine::Component& c, std::string_view field) {
    auto* target = engine::GetFieldTarget(c, field);
    auto* component = dynamic_cast<engine::Component*>(target);
    return component && component->Owner().ActiveInHierarchy();
  }
  // Presses the button object itself instead of a point on the screen, so position and overlap
  // play no part; the scrolling test uses HitTest for those. The one frame run afterwards lets the
  // effects of the click appear, so a test that must see the state before that frame cannot use
  // this helper.
  void Tap(engine::Component& c, std::string_view field) {
    ButtonOf(c, field)->Click();
    world.RunFrames(1);
  }
  // The newest open dialog in one line (class, badge, title, message, buttons), or "none".
  std::string Dialog() {
    // A dialog may open some frames after the tap that caused it, so up to five frames are run
    // while waiting. When none comes, all five have passed by the time "none" is returned.
    for (int i = 0; i < 5 && !DialogTranscript::NewestOpen(world.Engine()); ++i) world.RunFrames(1);
    const DialogTranscript* d = DialogTranscript::NewestOpen(world.Engine());
    return d ? d->DescribeForTranscript() : "none";
  }
  // Presses the named button of the newest open dialog. ASSERT macros need a function returning
  // void, and a failed one leaves only this helper: the calling test carries on.
  void Answer(std::string_view field) {
    // Called only for its wait; the text it returns is not needed.
    Dialog();
    // The leading :: is required, because inside this class the plain name Dialog means the member
    // function above. The const is cast away since a click changes the dialog.
    auto* dialog = const_cast<::Dialog*>(dynamic_cast<const ::Dialog*>(DialogTranscript::NewestOpen(world.Engine())));
    ASSERT_NE(dialog, nullptr);
    auto* button = dynamic_cast<DialogButton*>(engine::GetFieldTarget(*dialog, field));
    ASSERT_TRUE(button && button->Button());
    button->Button()->Click();
    // Two frames let the answer take effect, including a follow-up dialog or a rebuilt list,
    // before the caller looks.
    world.RunFrames(2);
  }

  // Declared first, so it is built before the other members and destroyed after them. The raw
  // pointers below refer to components living in this world and are never deleted here.
  testing_support::TestWorld world;
  story::AdvEngineComponent* scenario = nullptr;
  story::SystemUi* ui = nullptr;
  Scripts::UI::CatalogueScreens screens;
};

std::vector<std::string> Keys(CostumeItemTab& tab) {
  std::vector<std::string> keys;
  for (CostumeItem* item : tab.Items()) keys.push_back(item->TableName.Value());
  return keys;
}

TEST(CostumeCatalogueTest, OneTabPerDateInOrderOfFirstAppearanceWithItsItemsAndSize) {
  CatalogueStage stage;
  stage.OpenCostumes();
  auto tabs = stage.Tabs();
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[0]->DateProperty.Value(), "A");
  EXPECT_EQ(CatalogueStage::TextOf(*tabs[0], "_textDate")->GetText(), "A");
  // b1 stands between a1 and a2 in the sheet, yet it neither splits group A nor changes the order
  // of its rows.
  EXPECT_EQ(Keys(*tabs[0]), (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_EQ(Keys(*tabs[1]), (std::vector<std::string>{"b1"}));
  // The animator's integer carries the number of entries in the group: a1, a2 and a3 make 3.
  auto* animator = dynamic_cast<engine::Animator*>(engine::GetFieldTarget(*tabs[0], "_animator"));
  EXPECT_EQ(animator->GetInteger("Value"), 3) << "locked and unlocked alike";

  CostumeItem* locked = stage.Costume("a2");
  EXPECT_FALSE(locked->IsReleased());
  EXPECT_EQ(CatalogueStage::TextOf(*locked, "_textTitle")->GetText(), "秋衣");
  EXPECT_EQ(CatalogueStage::TextOf(*locked, "_textCoin")->GetText(), "300金币");
  EXPECT_TRUE(CatalogueStage::Shown(*locked, "_textCoin"));

  CostumeItem* open = stage.Costume("a1");
  EXPECT_TRUE(open->IsReleased());
  EXPECT_FALSE(CatalogueStage::Shown(*open, "_textCoin")) << "the price badge hides";
  // The channels are divided by 256, not 255. Such fractions are exact in a float, so comparing
  // the colours for equality is reliable.
  EXPECT_EQ(CatalogueStage::TextOf(*open, "_textTitle")->GetColor(), (engine::Color{0.0f, 169 / 256.0f, 248 / 256.0f, 1.0f}));
  auto* frame = dynamic_cast<engine::Image*>(engine::GetFieldTarget(*open, "_imageFrame"));
  EXPECT_EQ(frame->GetSprite()->name, "CostumeFrame_Released");
}

TEST(CostumeCatalogueTest, ARowWithoutTitleKeepsTheTemplatesTitle) {
  // The Title column is missing altogether, not just empty in this row. The price is checked as
  // well, to show that the remaining fields are still filled in.
  CatalogueStage stage(
      "Key\tType:string\tDescription:string\tDate:string\tPath:string\tCoin:int\tIsReleased:bool\n"
      "x\t日常\t说明\tA\tclothes000000\t100\tfalse\n");
  stage.OpenCostumes();
  CostumeItem* item = stage.Costume("x");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(CatalogueStage::TextOf(*item, "_textTitle")->GetText(), "服装");
  EXPECT_EQ(CatalogueStage::TextOf(*item, "_textCoin")->GetText(), "100金币");
}

// A sheet whose table cannot keep the unlock: the coins stay where they are.
// A table without the unlock's field, and a negative price: nothing taken, nothing unlocked.
TEST(CostumeCatalogueTest, AnUnlockThatCannotBeKeptOrPaidTakesNoCoins) {
  struct Case {
    const char* table;
    const char* logged;
  };
  // The first table has no IsReleased column to write to. In the second, taking a price of -100
  // from 500 would raise the coins to 600, so the purchase has to stop before the subtraction.
  const Case cases[] = {
      {"Key\tTitle:string\tDate:string\tPath:string\tCoin:int\nx\t夏衣\tA\tclothes000000\t100\n",
       "cannot unlock CostumeTbl[x].IsReleased: the table has no such field"},
      {"Key\tTitle:string\tDate:string\tPath:string\tCoin:int\tIsReleased:bool\nx\t夏衣\tA\tclothes000000\t-100\tfalse\n",
       "cannot unlock CostumeTbl[x].IsReleased: its price -100 is negative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    CatalogueStage stage(c.table);
    stage.Params().SetInt("Money", 500);
    stage.OpenCostumes();
    // Release() buys at once, without the question a tap asks. With 500 coins on hand a shortage
    // cannot be the reason for the refusal.
    stage.Costume("x")->Release();
    EXPECT_EQ(stage.Params().GetInt("Money"), 500);
    EXPECT_TRUE(stage.world.Logged(c.logged));
    EXPECT_FALSE(stage.Params().GetBool("CostumeTbl[x].IsReleased"));
    // This refusal is only logged; the player sees neither the unlock notice nor the one about
    // missing coins.
    EXPECT_EQ(stage.Dialog(), "none");
  }
}

// Money against the price of b1 (200): enough coins, exactly enough, one short.
TEST(CostumeCatalogueTest, ReleaseTakesThePriceOrShowsCoinEmpty) {
  struct Case {
    int money;
    bool unlocks;
    int moneyAfter;
  };
  // The price is 200: 1000 leaves 800, 200 leaves 0 and still buys, 199 buys nothing and stays
  // 199. Each case gets a new stage, since an unlock stays in the store and would spoil the next
  // case.
  for (const Case c : {Case{1000, true, 800}, Case{200, true, 0}, Case{199, false, 199}}) {
    SCOPED_TRACE(c.money);
    CatalogueStage stage;
    stage.Params().SetInt("Money", c.money);
    stage.OpenCostumes();
    stage.Costume("b1")->Release();
    EXPECT_EQ(stage.Params().GetInt("Money"), c.moneyAfter);
    EXPECT_EQ(stage.Params().GetBool("CostumeTbl[b1].IsReleased"), c.unlocks);
    if (c.unlocks) {
      EXPECT_EQ(stage.Dialog(), "Dialog [!] \"解禁\" \"夏衣解禁了。\" buttons: Yes \"Ok\" / \"确定\"");
      // The item is looked up again, because the purchase replaced the one Release() was called
      // on.
      EXPECT_TRUE(stage.Costume("b1")->IsReleased()) << "its group shows it unlocked";
    } else {
      EXPECT_NE(stage.Dialog().find("\"金币不足\""), std::string::npos);
      EXPECT_FALSE(stage.Costume("b1")->IsReleased());
    }
  }
}

TEST(CostumeCatalogueTest, ATapAsksFirstAndAnUnlockRebuildsOnlyItsOwnGroup) {
  CatalogueStage stage;
  stage.Params().SetInt("Money", 500);
  stage.OpenCostumes();
  // Kept for comparing addresses later: the same pointers after the purchase mean that group A was
  // left alone. b1 below is also only compared, not used, once its group has been rebuilt.
  const std::vector<CostumeItem*> groupA = stage.Tabs()[0]->Items();
  CostumeItem* b1 = stage.Costume("b1");

  // A tap on a locked entry only asks. Nothing is paid until the dialog is answered, so No leaves
  // all 500 coins, and Yes on the second round leaves 500 - 200 = 300.
  stage.Tap(*b1, "_buttonGet");
  EXPECT_EQ(stage.Dialog(), "Dialog [!] \"解禁\" \"要使用200金币解禁吗？\" buttons: Yes \"OK\" / \"解禁\", No \"Close\" / \"关闭\"");
  stage.Answer("_btnNo");
  EXPECT_EQ(stage.Params().GetInt("Money"), 500);
  EXPECT_EQ(stage.Dialog(), "none");

  stage.Tap(*b1, "_buttonGet");
  stage.Answer("_btnYes");
  EXPECT_EQ(stage.Params().GetInt("Money"), 300);
  EXPECT_TRUE(stage.Params().GetBool("CostumeTbl[b1].IsReleased"));
  EXPECT_EQ(stage.Tabs()[0]->Items(), groupA) << "group A keeps its items";
  CostumeItem* rebuilt = stage.Costume("b1");
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, b1) << "group B was rebuilt";
  EXPECT_TRUE(rebuilt->IsReleased());
}

TEST(CostumeCatalogueTest, DetailStepsThroughTheUnlockedCostumesOfItsGroup) {
  CatalogueStage stage;
  stage.OpenCostumes();
  // a1 is already unlocked, so the same button opens the detail screen instead of asking for
  // coins.
  stage.Tap(*stage.Costume("a1"), "_buttonGet");
  auto* detail = stage.screens.costumeDetail;
  EXPECT_FALSE(stage.screens.costumeList->IsOpen());
  ASSERT_TRUE(detail->IsOpen());
  EXPECT_EQ(CatalogueStage::TextOf(*detail, "_textTitle")->GetText(), "春衣");
  EXPECT_EQ(CatalogueStage::TextOf(*detail, "_textType")->GetText(), "日常");
  EXPECT_EQ(CatalogueStage::TextOf(*detail, "_textDaily")->GetText(), "A");
  EXPECT_EQ(CatalogueStage::TextOf(*detail, "_textDiscription")->GetText(), "第一件");
  // The detail steps through the unlocked rows with the same date, here a1 and a3. The ends do not
  // wrap around: the first entry hides the previous button and the last one hides the next button.
  ASSERT_EQ(detail->DateList().size(), 2u) << "a2 is locked";
  EXPECT_FALSE(CatalogueStage::Shown(*detail, "_btnPrev"));
  EXPECT_TRUE(CatalogueStage::Shown(*detail, "_btnNext"));

  stage.Tap(*detail, "_btnNext");
  EXPECT_EQ(detail->TableName.Value(), "a3") << "past the locked a2";
  EXPECT_EQ(CatalogueStage::TextOf(*detail, "_textTitle")->GetText(), "冬衣");
  EXPECT_TRUE(CatalogueStage::Shown(*detail, "_btnPrev"));
  EXPECT_FALSE(CatalogueStage::Shown(*detail, "_btnNext"));
  stage.Tap(*detail, "_btnPrev");
  EXPECT_EQ(detail->TableName.Value(), "a1");

  stage.Tap(*detail, "_btnBack");
  EXPECT_FALSE(detail->IsOpen());
  EXPECT_TRUE(stage.screens.costumeList->IsOpen());

  // The only unlocked costume of its group: neither button.
  stage.Params().SetInt("Money", 200);
  // 200 coins are exactly b1's price. The Yes that follows closes the unlock notice, and b1 is
  // then fetched again because its group has been rebuilt.
  stage.Costume("b1")->Release();
  stage.Answer("_btnYes");
  stage.Tap(*stage.Costume("b1"), "_buttonGet");
  EXPECT_EQ(detail->TableName.Value(), "b1");
  EXPECT_FALSE(CatalogueStage::Shown(*detail, "_btnPrev"));
  EXPECT_FALSE(CatalogueStage::Shown(*detail, "_btnNext"));
}

TEST(CostumeCatalogueTest, ThePictureIsCutAtItsFixedSizeAndOnlyTheNewestRequestShows) {
  CatalogueStage stage;
  stage.OpenCostumes();
  auto* detail = stage.screens.costumeDetail;
  auto* cloth = dynamic_cast<engine::Image*>(engine::GetFieldTarget(*detail, "_imgCloth"));
  // Calls the list directly instead of tapping, because Tap() runs a frame. The state between the
  // request and the picture's arrival can then be checked: image off, busy indicator on for this
  // detail screen.
  stage.screens.costumeList->ShowCostume("a1", stage.Costume("a1")->Table.Value());
  EXPECT_FALSE(cloth->Enabled());
  EXPECT_TRUE(stage.ui->IsBusyFor(detail));
  stage.world.RunFrames(2);
  EXPECT_FALSE(stage.ui->IsBusy());
  ASSERT_TRUE(cloth->Enabled());
  ASSERT_NE(cloth->GetSprite(), nullptr);
  EXPECT_EQ(cloth->GetSprite()->name, "Otome_2/Texture/CharaAvater/Cloth/clothes000000");
  // The sprite is a fixed 1010 by 2048 cut starting at the texture's corner. The game's costume
  // pictures must have that size, which the last test of this file checks against kClothRect.
  EXPECT_EQ(cloth->GetSprite()->rect, (engine::Rect{0, 0, 1010, 2048}));
  EXPECT_EQ(cloth->GetSprite()->pivot.x, 0.0f);

  // a3's picture does not exist: stepping there and back before it arrives shows a1 again, and
  // the late answer for a3 changes nothing.
  detail->ShowNext();
  // No frame runs between the two steps, so the requests for a3 and then a1 are both open at once,
  // and only the one for a1 may decide what is shown.
  detail->ShowPrev();
  stage.world.RunFrames(3);
  EXPECT_FALSE(stage.ui->IsBusy());
  EXPECT_EQ(detail->TableName.Value(), "a1");
  ASSERT_NE(cloth->GetSprite(), nullptr);
  EXPECT_EQ(cloth->GetSprite()->name, "Otome_2/Texture/CharaAvater/Cloth/clothes000000");

  // Now a3 remains the newest request, so its failure counts: the image must go off instead of
  // leaving a1's picture under a3's title.
  detail->ShowNext();
  stage.world.RunFrames(3);
  EXPECT_FALSE(stage.ui->IsBusy()) << "a picture that does not load stops the indicator";
  EXPECT_FALSE(cloth->Enabled());
  EXPECT_EQ(CatalogueStage::TextOf(*detail, "_textTitle")->GetText(), "冬衣") << "the texts show all the same";
}

TEST(CostumeCatalogueTest, ASecondTapOnAGroupHeaderWithinOneSecondDoesNotToggleAgain) {
  CatalogueStage stage;
  stage.OpenCostumes();
  CostumeItemTab* tab = stage.Tabs()[0];
  auto* items = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*tab, "_contentsParent"));
  ASSERT_TRUE(tab->IsOpened());
  stage.Tap(*tab, "_button");
  EXPECT_FALSE(tab->IsOpened());
  EXPECT_FALSE(items->ActiveInHierarchy());
  stage.world.Advance(0.9);
  stage.Tap(*tab, "_button");
  EXPECT_FALSE(tab->IsOpened()) << "0.9 s after the first tap";
  // Now about 1.1 s after the first tap but only about 0.2 s after the second. That this tap works
  // shows that an ignored tap does not start the one-second wait again.
  stage.world.Advance(0.2);
  stage.Tap(*tab, "_button");
  EXPECT_TRUE(tab->IsOpened());
  EXPECT_TRUE(items->ActiveInHierarchy());
  auto* animator = dynamic_cast<engine::Animator*>(engine::GetFieldTarget(*tab, "_animator"));
  // One more frame lets the animator move on to the state the toggle asked for.
  stage.world.RunFrames(1);
  EXPECT_EQ(animator->CurrentStateName(), "Opened");
}

// The list stacks its groups: every entry's tap area lies on the screen below the header bar,
// apart from the others, and folding a group moves the ones below it up.
TEST(CostumeCatalogueTest, GroupsStackTheirEntriesAndFoldingMovesTheNextGroupUp) {
  CatalogueStage stage;
  stage.OpenCostumes();
  std::vector<engine::Rect> taps;
  // Collected tab by tab, so the order is a1, a2, a3, b1, the same as from top to bottom on the
  // screen. The overlap check below relies on that order.
  for (CostumeItemTab* tab : stage.Tabs())
    for (CostumeItem* item : tab->Items()) taps.push_back(engine::WorldRect(CatalogueStage::ButtonOf(*item, "_buttonGet")->Owner()));
  ASSERT_EQ(taps.size(), 4u);
  for (size_t i = 0; i < taps.size(); ++i) {
    EXPECT_GE(taps[i].y, 120.0f) << i;
    EXPECT_LE(taps[i].y + taps[i].height, engine::kDesignHeight) << i;
    EXPECT_GT(taps[i].width, 100.0f) << i;
    // The first entry has no neighbour above it, and with an unsigned index i - 1 would wrap round
    // to a huge number.
    if (i) {
      EXPECT_GE(taps[i].y, taps[i - 1].y + taps[i - 1].height) << i << " lies below " << i - 1;
    }
  }
  CostumeItemTab* a = stage.Tabs()[0];
  // The position is taken before the fold, as group B must rise by more than 200 units when A's
  // three entries disappear.
  const float bBefore = engine::WorldRect(stage.Tabs()[1]->Owner()).y;
  stage.Tap(*a, "_button");
  EXPECT_LT(engine::WorldRect(stage.Tabs()[1]->Owner()).y, bBefore - 200.0f) << "A's three entries folded away";
}

// More entries than the screen holds: the last is out of reach until the list is scrolled to
// its end, and then a tap there reaches it.
TEST(CostumeCatalogueTest, ALongListScrollsToItsLastEntry) {
  std::string table = "Key\tTitle:string\tDate:string\tPath:string\tCoin:int\tIsReleased:bool\n";
  // Twelve rows, c0 to c11, share date A and so fall into one group taller than the screen.
  for (int i = 0; i < 12; ++i) table += "c" + std::to_string(i) + "\t衣" + std::to_string(i) + "\tA\tclothes000000\t100\tfalse\n";
  CatalogueStage stage(table);
  stage.OpenCostumes();
  CostumeItem* last = stage.Costume("c11");
  ASSERT_NE(last, nullptr);
  engine::SceneObject& button = CatalogueStage::ButtonOf(*last, "_buttonGet")->Owner();
  // Works out the position on each call, since scrolling moves the button between the two hit
  // tests.
  auto centre = [&] {
    const engine::Rect r = engine::WorldRect(button);
    return engine::Vector2{r.x + r.width / 2, r.y + r.height / 2};
  };
  EXPECT_NE(engine::HitTest(stage.world.Engine(), centre()), &button) << "below the list's end on screen";
  engine::ScrollRect* list = engine::ScrollAt(stage.world.Engine(), {320, 400});
  ASSERT_NE(list, nullptr);
  // Far more than twelve entries could need, so the list goes to its end whatever the height of an
  // entry. The button must then lie above the banner strip at the bottom of the screen.
  list->ScrollBy(100000);
  stage.world.RunFrames(1);
  EXPECT_GT(list->Offset(), 0.0f);
  EXPECT_LE(engine::WorldRect(button).y + engine::WorldRect(button).height,
            engine::kDesignHeight - engine::kBannerHeight);
  EXPECT_EQ(engine::HitTest(stage.world.Engine(), centre()), &button);
}

// An entry unlocked while its list is closed (a scenario row, another list) shows unlocked on
// the next opening, and is not sold a second time.
TEST(CatalogueUnlockTest, ListsShowTheStoreWhenTheyOpenAndNothingIsSoldTwice) {
  CatalogueStage stage;
  stage.Params().SetInt("Money", 1000);
  // Both lists are opened once while a2 and entry 1 are still locked. Without that, the later
  // opening would be their first and could not show that old items are refreshed.
  stage.OpenCostumes();
  stage.OpenDatabase();
  stage.screens.costumeList->Close();
  stage.screens.databaseList->Close();
  stage.Params().SetBool("CostumeTbl[a2].IsReleased", true);
  stage.Params().SetBool("DatabaseTbl[1].IsReleased", true);

  stage.OpenCostumes();
  stage.OpenDatabase();
  EXPECT_TRUE(stage.Costume("a2")->IsReleased());
  EXPECT_FALSE(CatalogueStage::Shown(*stage.Costume("a2"), "_textCoin"));
  EXPECT_TRUE(stage.Entry("1")->IsReleased());

  stage.Tap(*stage.Entry("1"), "_buttonGet");
  EXPECT_EQ(stage.Dialog(), "none") << "an unlocked entry opens its detail";
  EXPECT_TRUE(stage.screens.databaseDetail->IsOpen());
  // a2 costs 300 and the coins would cover it, but a row already unlocked is left alone: no
  // notice, and Money stays at 1000.
  stage.Costume("a2")->Release();
  EXPECT_EQ(stage.Dialog(), "none");
  EXPECT_EQ(stage.Params().GetInt("Money"), 1000);

  // An item still showing the old state (no reopening) catches up on the tap.
  CostumeItem* b1 = stage.Costume("b1");
  // The store changes while the list stays open, so the item on screen is out of date. The tap has
  // to go by the store; going by the item would offer b1 for another 200 coins.
  stage.Params().SetBool("CostumeTbl[b1].IsReleased", true);
  stage.Tap(*b1, "_buttonGet");
  EXPECT_EQ(stage.Dialog(), "none");
  EXPECT_TRUE(stage.screens.costumeDetail->IsOpen());
  EXPECT_EQ(stage.screens.costumeDetail->TableName.Value(), "b1");
  EXPECT_EQ(stage.Params().GetInt("Money"), 1000);
}

TEST(DatabaseCatalogueTest, FlatListUnlockRebuildsItAndTheDetailShowsTheStill) {
  CatalogueStage stage;
  stage.Params().SetInt("Money", 500);
  stage.OpenDatabase();
  auto items = stage.screens.databaseList->Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(CatalogueStage::TextOf(*items[0], "_textTitle")->GetText(), "初遇");
  EXPECT_EQ(CatalogueStage::TextOf(*items[0], "_textCoin")->GetText(), "500金币");
  EXPECT_TRUE(items[1]->IsReleased());

  stage.Tap(*items[0], "_buttonGet");
  EXPECT_NE(stage.Dialog().find("要使用500金币解禁吗？"), std::string::npos);
  // The price equals the coins, 500 - 500 = 0. A second dialog, the unlock notice, follows and is
  // closed by its own Yes before the list is looked at again.
  stage.Answer("_btnYes");
  EXPECT_EQ(stage.Params().GetInt("Money"), 0);
  EXPECT_EQ(stage.Dialog(), "Dialog [!] \"解禁\" \"初遇解禁了。\" buttons: Yes \"Ok\" / \"确定\"");
  stage.Answer("_btnYes");
  auto rebuilt = stage.screens.databaseList->Items();
  ASSERT_EQ(rebuilt.size(), 2u);
  // Index 1 is the entry that was not bought, so its new address proves that the flat list is
  // replaced as a whole, unlike the costume list, where only the group of the purchase changes.
  EXPECT_NE(rebuilt[1], items[1]) << "the whole list is rebuilt";
  EXPECT_TRUE(rebuilt[0]->IsReleased());

  stage.Tap(*rebuilt[0], "_buttonGet");
  auto* detail = stage.screens.databaseDetail;
  ASSERT_TRUE(detail->IsOpen());
  EXPECT_EQ(CatalogueStage::TextOf(*detail, "_textDiscription")->GetText(), "雨天");
  auto* still = dynamic_cast<engine::RawImage*>(engine::GetFieldTarget(*detail, "_imgStill"));
  // Tap() has already run one frame, yet the picture has not arrived; two more frames bring it.
  EXPECT_FALSE(still->Enabled());
  stage.world.RunFrames(2);
  EXPECT_TRUE(still->Enabled());
  ASSERT_NE(still->GetTexture(), nullptr);
  EXPECT_EQ(still->GetTexture()->Name(), "Still001");
  EXPECT_FALSE(stage.ui->IsBusy());
  stage.Tap(*detail, "_btnBack");
  EXPECT_TRUE(stage.screens.databaseList->IsOpen());
}

// The in-story menu opens the lists once the story has unlocked them.
TEST(CatalogueUnlockTest, TheMenuOpensAListOnlyOnceItsFlagIsSet) {
  CatalogueStage stage;
  // The stage registers only the dialog templates, so the templates that include the menu panel
  // must be added before it can be loaded.
  RegisterScreenTemplates(stage.world.Resources());
  engine::SceneObject* object = stage.world.Resources().Instantiate(
      stage.world.Resources().Load(ScreenTemplatePaths::MenuPanel), stage.ui->Owner().Parent());
  auto* menu = object->GetComponent<ADV::MenuPanel>();
  Scripts::UI::WireCatalogueScreens(stage.world.Engine(), stage.screens);
  menu->Open();
  stage.world.RunFrames(1);
  stage.Tap(*menu, "_btnCatalog");
  EXPECT_NE(stage.Dialog().find("真实的故事"), std::string::npos);
  EXPECT_FALSE(stage.screens.costumeList->IsOpen());
  stage.Answer("_btnNo");

  stage.Params().SetBool("Catalog_flag", true);
  // The menu is closed and opened again, so what is covered is a flag set before the menu opens,
  // not one that changes while it is on screen.
  menu->Close();
  menu->Open();
  stage.Tap(*menu, "_btnCatalog");
  EXPECT_TRUE(stage.screens.costumeList->IsOpen());
  EXPECT_EQ(stage.Dialog(), "none");

  // Back from a list opened over the menu: the menu, still open, is where the player returns.
  stage.Tap(*stage.screens.costumeList, "_btnBack");
  EXPECT_FALSE(stage.screens.costumeList->IsOpen());
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_FALSE(stage.world.Logged("no hub screen wired"));
}

// Every row of the game's catalogues names its own picture: costumes at the size the detail
// screen cuts, stills of any size, no two alike.
TEST(CatalogueContentTest, EveryRowOfTheGamesTablesHasAPictureOfItsOwn) {
  // A bare world instead of the stage: spawned without folders, the engine loads the game's own
  // content.
  testing_support::TestWorld world;
  auto* scenario = testing_support::Spawn<story::AdvEngineComponent>(world.Engine(), "AdvEngine");
  for (int i = 0; i < 120 && scenario->IsLoadingBootData(); ++i) world.RunFrames(1);
  // One set serves both tables, so a still that repeats a costume's pixels would be caught too.
  std::set<std::vector<unsigned char>> seen;
  // Costume paths are bare picture names below the cloth folder, while database paths bring their
  // own subfolder, so the second prefix is shorter.
  for (const auto& [table, folder] : {std::pair{"CostumeTbl{}", "Otome_2/Texture/CharaAvater/Cloth/"},
                                      std::pair{"DatabaseTbl{}", "Otome_2/Texture/"}}) {
    const story::ParameterTable* rows = scenario->Params().GetTable(table);
    ASSERT_NE(rows, nullptr) << table;
    EXPECT_GE(rows->Size(), 4u) << table;
    for (const story::ParameterRow& row : *rows) {
      SCOPED_TRACE(row.GetString("Title"));
      EXPECT_FALSE(row.GetBool("IsReleased")) << "every entry starts locked";
      EXPECT_GT(row.GetInt("Coin"), 0);
      auto texture = world.Resources().LoadTexture(std::string(folder).append(row.GetString("Path")));
      ASSERT_NE(texture, nullptr) << row.GetString("Path");
      // table is a plain character pointer here; without the string_view, == would compare
      // addresses instead of text.
      if (std::string_view(table) == "CostumeTbl{}") {
        EXPECT_EQ(texture->Width(), static_cast<int>(Scripts::UI::CostumePanel::kClothRect.width));
        EXPECT_EQ(texture->Height(), static_cast<int>(Scripts::UI::CostumePanel::kClothRect.height));
      }
      // insert() reports false when the same pixel bytes are already in the set, so only exact
      // copies count as alike.
      EXPECT_TRUE(seen.insert(texture->Pixels()).second) << "looks like another entry's picture";
    }
  }
}

}  // namespace
}  // namespace characters_test
