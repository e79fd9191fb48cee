/*
 * Tests the system UI layer on a small scene: a canvas holds the header and the layer, and the
 * busy indicator sits under the layer. The fixture wires the header and the indicator into the
 * component's fields by name; the tests then call the component and check the scene objects it
 * changes or returns. The UI parent field is left unwired, which the last test needs for its
 * fallback check.
 */
#include "story/SystemUi.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "support/TestWorld.h"

namespace story {
namespace {

class SystemUiTest : public ::testing::Test {
 protected:
  SystemUiTest() {
    engine::SceneObject& canvas = world.Engine().CreateObject("Canvas");
    engine::SceneObject& layer = canvas.CreateChild("SystemUI");
    header = &canvas.CreateChild("Header");
    busy = &layer.CreateChild("Busy");
    // The batch must stay in scope until both fields below are set; it ends with the constructor.
    engine::CreationBatch batch(world.Engine());  // wired before its creation call, as scene data are
    ui = layer.AddComponent<SystemUi>();
    engine::SetFieldTarget(*ui, "_header", header);
    engine::SetFieldTarget(*ui, "_busyIndicator", busy);
  }
  testing_support::TestWorld world;
  engine::SceneObject* header = nullptr;
  engine::SceneObject* busy = nullptr;
  SystemUi* ui = nullptr;
};

TEST_F(SystemUiTest, FindsTheLayerAndShowsTheHeader) {
  EXPECT_EQ(SystemUi::Find(), ui);
  ui->ShowHeader(false);
  EXPECT_FALSE(header->ActiveSelf());
  EXPECT_FALSE(ui->IsHeaderShown());
  ui->ShowHeader(true);
  EXPECT_TRUE(header->ActiveSelf());
  header->Destroy();
  ui->ShowHeader(false);  // nothing to show: no crash, nothing changes
  EXPECT_FALSE(ui->IsHeaderShown());
}

TEST_F(SystemUiTest, BusyIndicatorShowsWhileAnyOwnerHasItStarted) {
  int screenA = 0;
  int screenB = 0;
  EXPECT_FALSE(busy->ActiveSelf());
  // A's second start adds nothing: owners are held as a set, not counted, so A's single stop below
  // is enough. Owners are told apart by address; the ints' values don't matter.
  ui->StartBusy(&screenA);
  ui->StartBusy(&screenA);
  ui->StartBusy(&screenB);
  EXPECT_TRUE(busy->ActiveSelf());
  ui->StopBusy(&screenA);
  EXPECT_TRUE(busy->ActiveSelf()) << "B still has it started";
  EXPECT_FALSE(ui->IsBusyFor(&screenA));
  ui->StopBusy(&screenB);
  EXPECT_FALSE(busy->ActiveSelf());
  EXPECT_FALSE(ui->IsBusy());
  ui->StopBusy(&screenB);  // stopping twice is harmless
  EXPECT_FALSE(ui->IsBusy());
}

TEST_F(SystemUiTest, DialogParents) {
  EXPECT_EQ(&ui->DialogParent(), &ui->Owner());
  EXPECT_EQ(ui->UiParent().Name(), "Canvas") << "without a wired UI parent, the layer's own parent";
  engine::SceneObject& root = world.Engine().CreateObject("FullScreen");
  engine::SetFieldTarget(*ui, "_uiParent", &root);
  EXPECT_EQ(&ui->UiParent(), &root);
}

}  // namespace
}  // namespace story
