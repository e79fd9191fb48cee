/*
 * Exercises a simulated advert library through two doors: the Java bridge, called by class and
 * method name as a game would, and the AdMob plug-in objects. Calls return at once and their
 * answers come on a later frame, as messages to named scene objects or as handler calls, so the
 * tests alternate between calling, running frames and reading the log. The outcome of an advert
 * comes from a script set for the next one or else from a fill rate. Full-screen adverts also
 * pause and resume game time.
 */
#include "device/sim/AdSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/sim/SimulatedJavaBridge.h"
#include "engine/AppInfo.h"
#include "support/TestWorld.h"

namespace device::sim {
namespace {

using engine::JavaArgs;
using engine::JavaException;
using engine::JavaValue;
using testing_support::TestWorld;
using Strings = std::vector<std::string>;
namespace plugin = com::lumora::stagehand::plugin;

// Stands in for the game's receivers: records every message, and stops game time on a pause as
// the game does, so that the advert's own clock is seen to run on regardless.
class Receiver : public engine::Component {
  SN_COMPONENT(Receiver)
 public:
  // The log is borrowed, not owned. Both receivers write to the same one, which makes the order of
  // messages across the two objects visible.
  explicit Receiver(Strings* log) : log_(log) {}
  bool OnMessage(std::string_view method, std::string_view argument) override {
    // Gives lines such as "SHADSDKReceiver.onShowSuccessCallback video", or just the name and
    // method when there is no argument.
    log_->push_back(Owner().Name() + "." + std::string(method) + (argument.empty() ? "" : " " + std::string(argument)));
    if (method == "SEND_GAME_PAUSE") GetEngine().SetTimeScale(0);
    if (method == "SEND_GAME_LIVE") GetEngine().SetTimeScale(1);
    // Every message counts as handled, including those that are merely recorded.
    return true;
  }

 private:
  Strings* log_;
};

class AdSimulatorTest : public ::testing::Test {
 protected:
  AdSimulatorTest() : bridge(world.Engine(), SimulatedDeviceSettings{}), ads(world.Engine(), &bridge) {
    // The bridge is made known to the engine's services here, and the receivers are created under
    // the names the simulator sends to; without them the messages would have no one to record
    // them.
    world.Engine().Services().javaBridge = &bridge;
    world.Engine().CreateObject(std::string(AdSimulator::kReceiverName)).AddComponent<Receiver>(&messages);
    world.Engine().CreateObject(std::string(AdSimulator::kPauseReceiverName)).AddComponent<Receiver>(&messages);
    ads.SetEventListener([this](const AdEventRecord& r) { shown.push_back(DescribeAdEvent(r)); });
  }

  // As the game's bridge calls the library: the object anew through GetInstance each time.
  JavaValue Library(std::string_view method, JavaArgs args = {}) {
    // Each call adds a GetInstance to the bridge's call list, which the video test counts. A
    // result that is not a Java object makes std::get throw and fails the test.
    JavaValue object = bridge.FindClass(AdSimulator::kLibraryClass)->CallStatic("GetInstance", {});
    return std::get<std::shared_ptr<engine::IJavaObject>>(object)->Call(method, std::move(args));
  }
  // Hands over the messages and leaves the log empty, so each check sees what arrived since the
  // previous Take.
  Strings Take() { return std::exchange(messages, {}); }

  // The order matters: the bridge is constructed with the world's engine, and the simulator with
  // both.
  TestWorld world;
  SimulatedJavaBridge bridge;
  AdSimulator ads;
  Strings messages;
  Strings shown;
};

// Written out rather than taken from the simulator's constants, so a changed receiver name makes
// the tests fail.
constexpr const char* kReceiver = "SHADSDKReceiver.";
constexpr const char* kMgr = "StagehandAdMgr.";

// The receiver sets the time scale to 0 on the pause, so the advert can end only if it runs on
// unscaled time. With 2 s to show, nothing comes after 1.9 s more and everything after another
// 0.2. Game time resumes before the completion and the close are reported.
TEST_F(AdSimulatorTest, VideoPausesTheGameForTheShowTimeAndThenPays) {
  ads.SetShowSeconds(2);
  Library("initialize");
  Library("showVideoAd");
  EXPECT_TRUE(Take().empty());  // nothing answers inside the call
  EXPECT_TRUE(ads.FullScreenShowing());
  world.RunFrames(1);
  EXPECT_EQ(Take(), (Strings{std::string(kReceiver) + "onShowSuccessCallback video", std::string(kMgr) + "SEND_GAME_PAUSE"}));
  world.Advance(1.9);
  EXPECT_TRUE(Take().empty());
  world.Advance(0.2);
  EXPECT_EQ(Take(), (Strings{std::string(kMgr) + "SEND_GAME_LIVE", std::string(kReceiver) + "onADCompleteCallback video",
                             std::string(kReceiver) + "onADCloseCallback video"}));
  EXPECT_FALSE(ads.FullScreenShowing());
  EXPECT_EQ(shown, (Strings{"[ad] SHADSDK video: shown", "[ad] SHADSDK video: completed"}));
  // Two Library calls were made, initialize and showVideoAd, and each fetched the object anew.
  EXPECT_EQ(bridge.CallsOf(AdSimulator::kLibraryClass, "GetInstance").size(), 2u);
  EXPECT_EQ(bridge.CallsOf(AdSimulator::kLibraryClass, "showVideoAd").size(), 1u);
}

TEST_F(AdSimulatorTest, InterstitialClosesWithoutACompletion) {
  Library("initialize");
  ads.SetNextInterstitialOutcome(AdOutcome::Ok);
  Library("showInterstitialAd");
  world.Advance(AdSimulator::kDefaultShowSeconds + 0.1);
  // The whole sequence has the pause and resume of a video but no onADCompleteCallback, so nothing
  // is paid out for an interstitial.
  EXPECT_EQ(Take(), (Strings{std::string(kReceiver) + "onShowSuccessCallback interstitial", std::string(kMgr) + "SEND_GAME_PAUSE",
                             std::string(kMgr) + "SEND_GAME_LIVE", std::string(kReceiver) + "onADCloseCallback interstitial"}));
}

TEST_F(AdSimulatorTest, ScriptedOutcomesEndTheNextAdvertOnly) {
  Library("initialize");
  struct Case {
    AdOutcome outcome;
    const char* reason;
  };
  // Each failure gives a single message: the game is never paused for an advert that did not open.
  // A script is used up by one show, so it is set again in each round.
  for (Case c : {Case{AdOutcome::Fail, "Internal error"}, Case{AdOutcome::Unavailable, "No fill"}}) {
    SCOPED_TRACE(c.reason);
    ads.SetNextVideoOutcome(c.outcome);
    Library("showVideoAd");
    world.RunFrames(1);
    EXPECT_EQ(Take(), (Strings{std::string(kReceiver) + "onShowFailedCallback " + c.reason}));
    EXPECT_FALSE(ads.FullScreenShowing());
  }
  Library("showVideoAd");  // back to the fill rate, which fills
  world.Advance(AdSimulator::kDefaultShowSeconds + 0.1);
  EXPECT_EQ(Take().back(), std::string(kReceiver) + "onADCloseCallback video");
}

TEST_F(AdSimulatorTest, LibraryRefusesWhatItCannotShow) {
  Library("showVideoAd");  // before initialize
  world.RunFrames(1);
  EXPECT_EQ(Take(), (Strings{std::string(kReceiver) + "onShowFailedCallback not initialized"}));

  Library("initialize");
  Library("showVideoAd");
  Library("showInterstitialAd");
  world.RunFrames(1);
  const Strings answered = Take();
  // Searched for rather than compared whole, because the video's own opening messages arrive in
  // the same frame.
  EXPECT_NE(std::find(answered.begin(), answered.end(),
                      std::string(kReceiver) + "onShowFailedCallback an advert is already showing"),
            answered.end());
  // Lets the first video end and throws its messages away; otherwise the next show would be
  // refused for the wrong reason.
  world.Advance(AdSimulator::kDefaultShowSeconds + 0.1);
  Take();

  world.App().reachability = engine::NetworkReachability::NotReachable;
  // The scripted success shows that being offline wins over the script.
  ads.SetNextVideoOutcome(AdOutcome::Ok);
  Library("showVideoAd");
  world.RunFrames(1);
  EXPECT_EQ(Take(), (Strings{std::string(kReceiver) + "onShowFailedCallback Network Error"}));
}

TEST_F(AdSimulatorTest, FillRateDecidesRepeatablyWithoutAScript) {
  Library("initialize");
  auto run = [&](uint32_t seed) {
    // Setting the rate with a seed restarts the draws, so two runs with 7 have to give the same 16
    // letters.
    ads.SetFillRate(0.5, seed);
    std::string pattern;
    for (int i = 0; i < 16; ++i) {
      Library("showVideoAd");
      // Advancing past the show time ends a filled advert before the next request. The last
      // message then tells the two apart: a close gives 'o', a failed show 'x'.
      world.Advance(AdSimulator::kDefaultShowSeconds + 0.1);
      pattern += Take().back().ends_with("onADCloseCallback video") ? 'o' : 'x';
    }
    return pattern;
  };
  const std::string first = run(7);
  EXPECT_EQ(run(7), first);
  // At a rate of 0.5 both letters should turn up in 16 tries. The seed is fixed, so the outcome
  // can't vary from run to run.
  EXPECT_NE(first.find('o'), std::string::npos);
  EXPECT_NE(first.find('x'), std::string::npos);
}

TEST_F(AdSimulatorTest, LibraryBanner) {
  Library("initialize");
  // Set before the banner is shown; the value ends up as "shown at the top" in the event text
  // below. The argument's type matters too: the same number as a string throws.
  Library("setBannerLayoutGravity", {48});
  EXPECT_THROW(Library("setBannerLayoutGravity", {std::string("48")}), JavaException);
  Library("showBannerAd");
  world.RunFrames(1);
  EXPECT_TRUE(ads.BannerVisible());
  // A banner reports its loading and showing but sends no pause, since the game goes on beneath
  // it.
  EXPECT_EQ(Take(), (Strings{std::string(kReceiver) + "onBannerLoadedCallback banner",
                             std::string(kReceiver) + "onBannerShowCallback banner"}));
  Library("hideBannerAd");
  world.RunFrames(1);
  EXPECT_FALSE(ads.BannerVisible());
  EXPECT_EQ(Take(), (Strings{std::string(kReceiver) + "onBannerCloseCallback banner"}));
  EXPECT_EQ(shown, (Strings{"[ad] SHADSDK banner: shown at the top", "[ad] SHADSDK banner: hidden"}));
}

TEST_F(AdSimulatorTest, PaymentLibraryRecordsTheLinks) {
  auto payment = bridge.FindClass(AdSimulator::kPaymentClass);
  payment->CallStatic("OpenHpLink", {std::string("https://game.example/a")});
  // The call without an argument throws before anything is recorded, so the list still holds the
  // one link.
  EXPECT_THROW(payment->CallStatic("OpenHpLink", {}), JavaException);
  EXPECT_EQ(ads.OpenedLinks(), (Strings{"https://game.example/a"}));
}

// Does not use the fixture, whose simulator lives as long as the test. Here the inner block
// destroys it while the bridge still has the class registered: finding the class and GetInstance
// still work, and the exception comes from calling the method.
TEST(AdSimulatorLifetime, LibraryOutlivingTheSimulatorThrows) {
  TestWorld world;
  SimulatedJavaBridge bridge(world.Engine(), SimulatedDeviceSettings{});
  {
    AdSimulator ads(world.Engine(), &bridge);
    ads.SetNextVideoOutcome(AdOutcome::Ok);
  }
  JavaValue object = bridge.FindClass(AdSimulator::kLibraryClass)->CallStatic("GetInstance", {});
  EXPECT_THROW(std::get<std::shared_ptr<engine::IJavaObject>>(object)->Call("initialize", {}), JavaException);
}

// --- the AdMob plug-in

class AdmobSimulatorTest : public AdSimulatorTest {
 protected:
  // Records the events of one object as "loaded", "failed: <message>", "opening", "closed".
  plugin::AdmobAdHandlers Recorder(std::string who) {
    // The name is captured by value because the handlers are kept and run long after this function
    // has returned.
    plugin::AdmobAdHandlers h;
    h.onLoaded = [this, who] { events.push_back(who + " loaded"); };
    h.onFailedToLoad = [this, who](const std::string& m) { events.push_back(who + " failed: " + m); };
    h.onOpening = [this, who] { events.push_back(who + " opening"); };
    h.onClosed = [this, who] { events.push_back(who + " closed"); };
    return h;
  }
  Strings events;
};

// A load becomes ready on the next frame, and Show uses it up at once, so another show would need
// another load. The call log holds the four calls that act on the library; fetching the shared
// object leaves no entry.
TEST_F(AdmobSimulatorTest, RewardedVideoLoadsShowsAndCloses) {
  ads.Admob().Initialize("app-1");
  auto video = ads.Admob().RewardedVideo();
  EXPECT_EQ(ads.Admob().RewardedVideo(), video);  // shared
  video->AddHandlers(Recorder("video"));
  video->LoadAd("video-1");
  EXPECT_FALSE(video->IsLoaded());
  world.RunFrames(1);
  EXPECT_TRUE(video->IsLoaded());
  video->Show();
  EXPECT_FALSE(video->IsLoaded());
  world.Advance(AdSimulator::kDefaultShowSeconds + 0.1);
  EXPECT_EQ(events, (Strings{"video loaded", "video opening", "video closed"}));
  EXPECT_EQ(shown, (Strings{"[ad] AdMob video: shown", "[ad] AdMob video: completed"}));
  EXPECT_EQ(ads.AdmobCalls(),
            (Strings{"initialize app-1", "rewardedVideo.addHandlers", "rewardedVideo.load video-1", "rewardedVideo.show"}));
}

TEST_F(AdmobSimulatorTest, ScriptedFailureWithdrawsALoadedAdvert) {
  auto video = ads.Admob().RewardedVideo();
  video->AddHandlers(Recorder("video"));
  video->LoadAd("video-1");
  world.RunFrames(1);
  // With an advert already loaded the script takes effect immediately: IsLoaded turns false inside
  // the call, while the failure handler waits for the next frame.
  ads.SetNextVideoOutcome(AdOutcome::Unavailable);
  EXPECT_FALSE(video->IsLoaded());
  world.RunFrames(1);
  EXPECT_EQ(events, (Strings{"video loaded", "video failed: No fill"}));
  video->LoadAd("video-1");  // the script was used up by the withdrawal
  world.RunFrames(1);
  EXPECT_TRUE(video->IsLoaded());

  auto inst = ads.Admob().CreateInterstitial("inst-1");
  inst->AddHandlers(Recorder("inst"));
  // Each kind of advert has its own script. With no interstitial loaded there is nothing to
  // withdraw, so this one is kept for the load that follows.
  ads.SetNextInterstitialOutcome(AdOutcome::Fail);  // nothing loaded: the next load fails
  inst->LoadAd();
  world.RunFrames(1);
  EXPECT_FALSE(inst->IsLoaded());
  EXPECT_EQ(events.back(), "inst failed: Internal error");
}

TEST_F(AdmobSimulatorTest, InterstitialAndBannerEndWithDestroy) {
  ads.SetShowSeconds(1);
  auto inst = ads.Admob().CreateInterstitial("inst-1");
  inst->AddHandlers(Recorder("inst"));
  inst->LoadAd();
  world.RunFrames(1);
  inst->Show();
  world.Advance(1.1);
  inst->Destroy();
  // Loading after Destroy has to stay silent, so the events still end with the close from before
  // it.
  inst->LoadAd();
  world.RunFrames(2);
  EXPECT_EQ(events, (Strings{"inst loaded", "inst opening", "inst closed"}));

  auto banner = ads.Admob().CreateBannerView("banner-1", plugin::AdmobAdSize::SmartBanner, plugin::AdmobAdPosition::Bottom);
  banner->AddHandlers(Recorder("banner"));
  // The banner has no separate show: it becomes visible once its load finishes.
  banner->LoadAd();
  world.RunFrames(1);
  EXPECT_TRUE(ads.BannerVisible());
  banner->Destroy();
  EXPECT_FALSE(ads.BannerVisible());
  // Destroy hides the banner at once and reports it to the event listener, but calls none of the
  // banner's handlers.
  EXPECT_EQ(events.back(), "banner loaded");
  EXPECT_EQ(shown.back(), "[ad] AdMob banner: hidden");
  // Setting the show time is not a library call, so creating the interstitial is the first entry.
  EXPECT_EQ(ads.AdmobCalls()[0], "interstitial inst-1");
  EXPECT_NE(std::find(ads.AdmobCalls().begin(), ads.AdmobCalls().end(), "bannerView banner-1 SmartBanner Bottom"),
            ads.AdmobCalls().end());
}

TEST_F(AdmobSimulatorTest, NoFillAtAllWithFillRateZero) {
  ads.SetFillRate(0);
  auto video = ads.Admob().RewardedVideo();
  video->AddHandlers(Recorder("video"));
  // Three loads asked for in one frame each get their own failure; they are not merged into one.
  for (int i = 0; i < 3; ++i) video->LoadAd("v");
  world.RunFrames(1);
  EXPECT_EQ(events, (Strings(3, "video failed: No fill")));
}

// Upper and lower case are treated alike, while unknown or empty text is refused. The result is
// compared for accepted words alone.
TEST(AdOutcomeText, ParsesTheRunnersWords) {
  struct Case {
    const char* text;
    bool ok;
    AdOutcome outcome;
  };
  const Case cases[] = {{"ok", true, AdOutcome::Ok},
                        {"FAIL", true, AdOutcome::Fail},
                        {"Unavailable", true, AdOutcome::Unavailable},
                        {"maybe", false, AdOutcome::Ok},
                        {"", false, AdOutcome::Ok}};
  for (const Case& c : cases) {
    AdOutcome out = AdOutcome::Ok;
    EXPECT_EQ(ParseAdOutcome(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.outcome) << c.text;
      // The name of each outcome has to be readable by the parser again, so the two functions must
      // be changed together.
      EXPECT_EQ(ParseAdOutcome(AdOutcomeName(out), out), true);
    }
  }
}

}  // namespace
}  // namespace device::sim
