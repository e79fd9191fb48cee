/*
 * Checks how the advert manager picks a provider for banners, interstitials and rewarded videos,
 * and how each provider turns calls and network events into the caller's outcome. Tests write the
 * configuration first, then reach the provider through the manager, and finally play the network
 * through the fakes. The library and AdMob differ in ways the tests fix: the library keeps its
 * pair of actions after use, while AdMob forgets them. Each world is separate, but the manager's
 * configuration, the pause state and the library's banner listener are reached statically and must
 * not leak between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdFakes.h"
#include "ads/IStagehandAdBannerListener.h"
#include "ads/SHADSDK.h"
#include "ads/ScriptableSHADConfig.h"
#include "ads/StagehandAdMgr.h"
#include "ads/StagehandAdPCStub.h"
#include "ads/StagehandAdmobAd.h"
#include "ads/StagehandSHADSDKAndroid.h"
#include "framework/StagehandSystem.h"

namespace {

using ad_fakes::AdWorld;
using com::lumora::stagehand::ScriptableSHADConfig;
using com::lumora::stagehand::StagehandAdMgr;
using com::lumora::stagehand::StagehandAdTemplate;
using com::lumora::stagehand::StagehandSystem;
using com::lumora::stagehand::plugin::AdmobAdPosition;
using com::lumora::stagehand::plugin::AdmobAdSize;
using com::lumora::stagehand::plugin::SHADSDK;
using com::lumora::stagehand::plugin::StagehandAdmobAd;
using Strings = std::vector<std::string>;

// The manager is a component of the current world, so an AdWorld has to be alive; the pointer is
// not checked.
StagehandAdMgr& Manager() { return *StagehandAdMgr::Instance(); }

// Lists the providers as banner/interstitial/video, the same order as the arguments to Configure.
std::string Kinds() {
  return std::string(Manager().GetBannerPlugin()->TypeName()) + "/" + std::string(Manager().GetInstPlugin()->TypeName()) +
         "/" + std::string(Manager().GetRewardPlugin()->TypeName());
}

// --- provider choice and configuration

TEST(AdProviderChoice, FollowsTheConfigurationOutsideTheEditor) {
  struct Case {
    const char* banner;
    const char* inst;
    const char* video;
    const char* expected;
  };
  // The second row's numbers give the same providers as the names in the first, so 1 matches
  // SHADSDK, 3 GOOGLE_ADMOB and 0 NONE. Numbers without a provider here, 7, 2 and -1, end at the
  // stub, and the last row shows that the case of a name does not matter.
  const Case cases[] = {
      {"\"SHADSDK\"", "\"GOOGLE_ADMOB\"", "\"NONE\"", "StagehandSHADSDKAndroid/StagehandAdmobAd/StagehandAdPCStub"},
      {"1", "3", "0", "StagehandSHADSDKAndroid/StagehandAdmobAd/StagehandAdPCStub"},
      {"7", "2", "-1", "StagehandAdPCStub/StagehandAdPCStub/StagehandAdPCStub"},
      {"\"google_admob\"", "\"ShadSdk\"", "\"GOOGLE_ADMOB\"", "StagehandAdmobAd/StagehandSHADSDKAndroid/StagehandAdmobAd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    AdWorld w;
    w.Configure(c.banner, c.inst, c.video);
    EXPECT_EQ(Kinds(), c.expected);
    // The choice runs again on every call and lands on the same components.
    StagehandAdTemplate* banner = Manager().GetBannerPlugin();
    EXPECT_EQ(Manager().GetBannerPlugin(), banner);
    EXPECT_EQ(&banner->Owner(), &Manager().Owner());
  }
}

TEST(AdProviderChoice, UnknownSelectionNameKeepsTheDefaultNetwork) {
  AdWorld w;
  w.Configure("\"FACEBOOK\"", "\"NONE\"", "\"NONE\"");
  // An unknown name is treated unlike the unknown number 7 above: the error is logged and the
  // banner field keeps its default, the library, instead of dropping to the stub.
  EXPECT_EQ(Kinds(), "StagehandSHADSDKAndroid/StagehandAdPCStub/StagehandAdPCStub");
  EXPECT_TRUE(w.world.LogLines().Contains(engine::LogLevel::Error, "[ScriptableSHADConfig]AndroidBannerPlatform"));
}

TEST(AdProviderChoice, EditorAlwaysUsesTheStub) {
  AdWorld w;
  w.world.App().platform = engine::RuntimePlatform::Editor;
  w.Configure("\"SHADSDK\"");
  EXPECT_EQ(Kinds(), "StagehandAdPCStub/StagehandAdPCStub/StagehandAdPCStub");
}

TEST(AdProviderChoice, MissingAssetFallsBackToTheStubAndIsTriedAgain) {
  AdWorld w;
  EXPECT_EQ(Kinds(), "StagehandAdPCStub/StagehandAdPCStub/StagehandAdPCStub");
  EXPECT_TRUE(w.world.LogLines().Contains(engine::LogLevel::Warning, "Ad config ScriptableSHADConfig not found"));
  EXPECT_EQ(StagehandAdMgr::GetConfig(), nullptr);

  // The stub pays and succeeds at once, and nothing reaches a network.
  Manager().Init();
  EXPECT_TRUE(w.world.Logged("[StagehandAdPCStub::Init] Init StagehandAdPCStub"));
  int paid = 0;
  Manager().GetRewardPlugin()->ShowRewardAd([&] { ++paid; }, nullptr);
  Manager().GetInstPlugin()->ShowInterstitial([&] { ++paid; }, nullptr);
  Manager().GetInstPlugin()->ShowInterstitial(nullptr, nullptr);
  // One reward and one interstitial pay, 1 + 1; the third call has no action and must simply be
  // accepted.
  EXPECT_EQ(paid, 2);
  EXPECT_TRUE(Manager().GetRewardPlugin()->IsVideoAdAvaliable());
  EXPECT_TRUE(w.LibraryCalls().empty());
  EXPECT_TRUE(w.admob.log->calls.empty());

  w.Configure("\"SHADSDK\"");
  // The earlier null was not remembered as the answer, so an asset that turns up later is loaded
  // and changes the provider.
  ASSERT_NE(StagehandAdMgr::GetConfig(), nullptr);
  EXPECT_EQ(Manager().GetBannerPlugin()->TypeName(), "StagehandSHADSDKAndroid");
}

TEST(AdProviderChoice, InitNamesTheObjectAndInitialisesASharedProviderOnce) {
  AdWorld w;
  w.Configure("\"SHADSDK\"");
  Manager().Init();
  // All three kinds select the same network and share one component, so neither the three kinds
  // nor the second Init may lead to another "initialize".
  Manager().Init();
  EXPECT_EQ(Manager().Owner().Name(), "StagehandAdMgr");
  EXPECT_EQ(Manager().Owner().GetComponents<StagehandAdTemplate>().size(), 1u);
  EXPECT_EQ(w.LibraryCalls(), (Strings{"initialize"}));
  EXPECT_EQ(w.bridge.library->getInstanceCalls, 1);
}

TEST(ScriptableSHADConfigTest, IdsAreMatchedIgnoringCaseFirstKeyWinning) {
  ScriptableSHADConfig config;
  // The text starts and ends with a byte order mark, which must not upset the parse. Both app id
  // keys are equal once case is ignored, and the later "second" must not overwrite "first".
  config.ParseConfigureJson("\xEF\xBB\xBF{\"ADMOB.AppId\":\"first\",\"admob.appid\":\"second\",\"admob.video\":\"0\"}\xEF\xBB\xBF");
  EXPECT_EQ(config.GetAdConfigureID("admob.appid"), "first");
  // "0" is returned as stored; treating it as an absent id is the AdMob provider's decision,
  // tested in AdmobIds.
  EXPECT_EQ(config.GetAdConfigureID("Admob.Video"), "0");
  EXPECT_EQ(config.GetAdConfigureID("admob.banner"), std::nullopt);
}

TEST(ScriptableSHADConfigTest, BrokenIdListIsLoggedAndKeepsTheIds) {
  testing_support::TestWorld world;
  ScriptableSHADConfig config;
  config.ParseConfigureJson(R"({"admob.appid":"app-1"})");
  // Three ways to fail: text cut short, an array instead of an object, and an id that is not a
  // string. A failed parse must leave the ids read before.
  for (const char* broken : {"{\"admob.appid\":", "[\"admob.appid\"]", "{\"admob.appid\":5}"}) {
    SCOPED_TRACE(broken);
    world.LogLines().Clear();
    config.ParseConfigureJson(broken);
    EXPECT_TRUE(world.LogLines().Contains(engine::LogLevel::Error, "[ScriptableSHADConfig]"));
    EXPECT_EQ(config.GetAdConfigureID("admob.appid"), "app-1");
  }
}

TEST(ScriptableSHADConfigTest, GameContentLoadsWithItsIdList) {
  testing_support::TestWorld world;
  auto config = ScriptableSHADConfig::LoadAsset(world.Resources());
  ASSERT_TRUE(config.has_value());
  config->LoadConfigureJson(world.Resources());
  for (const char* key : {"admob.appid", "admob.banner", "admob.inst", "admob.video"})
    EXPECT_TRUE(config->GetAdConfigureID(key).has_value()) << key;
  EXPECT_FALSE(world.LogLines().Contains(engine::LogLevel::Error, ""));
}

// --- the maker's library

class ShadsdkTest : public ::testing::Test {
 protected:
  ShadsdkTest() {
    w.Configure("\"SHADSDK\"");
    // Init makes its own library call; clearing the list afterwards lets each test compare against
    // its own calls alone.
    Manager().Init();
    w.LibraryCalls().clear();
  }
  // The three kinds share one component here, so the reward provider also serves for interstitials
  // and banners.
  StagehandAdTemplate& Provider() { return *Manager().GetRewardPlugin(); }

  AdWorld w;
  Strings outcomes;
  com::lumora::stagehand::AdAction Note(std::string what) {
    // Appends its label when run, so outcomes shows which action ran and in what order. It
    // captures this and must not outlive the fixture.
    return [this, what] { outcomes.push_back(what); };
  }
};

TEST_F(ShadsdkTest, VideoShownBeforeTheInterstitialClosesTakesOverThePair) {
  Provider().ShowInterstitial(Note("inst ok"), Note("inst fail"));
  Provider().ShowRewardAd(Note("video ok"), Note("video fail"));
  EXPECT_EQ(w.LibraryCalls(), (Strings{"showInterstitialAd", "showVideoAd"}));
  // The provider keeps one pair of actions for both kinds, and the callback does not say which
  // advert closed. The video's pair has replaced the interstitial's, so this close runs "video ok"
  // and "inst ok" does not run.
  w.Deliver("onADCloseCallback");  // the interstitial's close
  EXPECT_EQ(outcomes, (Strings{"video ok"}));
  // The pair stays after use.
  w.Deliver("onShowFailedCallback");
  EXPECT_EQ(outcomes, (Strings{"video ok", "video fail"}));
  EXPECT_TRUE(w.world.Logged("onADCloseCallback"));
  EXPECT_TRUE(w.world.Logged("onShowFailedCallback"));
}

TEST_F(ShadsdkTest, CallbacksThatOnlyLog) {
  Provider().ShowRewardAd(Note("video ok"), Note("video fail"));
  for (const char* callback : {"onShowSuccessCallback", "onADCompleteCallback", "onADClickCallback",
                               "onBannerLoadedCallback"})
    EXPECT_TRUE(w.Deliver(callback, "x")) << callback;
  EXPECT_TRUE(outcomes.empty());
  EXPECT_TRUE(w.world.Logged("onADCompleteCallback"));
  EXPECT_TRUE(w.world.Logged("onADClickCallback"));
  EXPECT_FALSE(w.Deliver("onSomethingElse"));
}

TEST_F(ShadsdkTest, FailureWithoutAFailActionIsLogged) {
  Provider().ShowRewardAd(Note("video ok"), nullptr);
  w.Deliver("onShowFailedCallback");
  EXPECT_TRUE(w.world.LogLines().Contains("onShowFailedCallback - failAction is null"));
  EXPECT_TRUE(outcomes.empty());
}

TEST_F(ShadsdkTest, BannerCallbacksReachAListenerWhenOneIsSet) {
  struct Listener : com::lumora::stagehand::plugin::ISHADSDKBannerCallback {
    void onBannerLoaded(std::string_view t) override { seen.push_back("loaded " + std::string(t)); }
    void onBannerShow(std::string_view t) override { seen.push_back("show " + std::string(t)); }
    void onBannerClose(std::string_view t) override { seen.push_back("close " + std::string(t)); }
    void onBannerError(std::string_view t) override { seen.push_back("error " + std::string(t)); }
    Strings seen;
  } listener;
  EXPECT_TRUE(w.Deliver("onBannerShowCallback", "a"));  // nobody listens: nothing happens
  SHADSDK::SetBannerListener(&listener);
  w.Deliver("onBannerLoadedCallback", "l");
  w.Deliver("onBannerShowCallback", "b");
  w.Deliver("onBannerCloseCallback", "c");
  w.Deliver("onBannerErrorCallback", "d");
  // The listener is a local passed by raw pointer, so it must be taken out before the test ends.
  SHADSDK::SetBannerListener(nullptr);
  // "loaded l" is absent because that callback is not passed on, and "show a" because it came
  // before the listener was set.
  EXPECT_EQ(listener.seen, (Strings{"show b", "close c", "error d"}));
}

TEST_F(ShadsdkTest, BannerGoesTopOnlyForFortyEight) {
  // 48 passes through; 87, 0, 80 and 17 all reach the library as 87, which makes one line with 48
  // and four with 87.
  for (int gravity : {48, 87, 0, 80, 17}) Provider().SetBannerLayout(gravity, 300, 250);
  Provider().ShowBanner();
  Provider().HideBanner();
  EXPECT_EQ(w.LibraryCalls(),
            (Strings{"setBannerLayoutGravity(48)", "setBannerLayoutGravity(87)", "setBannerLayoutGravity(87)",
                     "setBannerLayoutGravity(87)", "setBannerLayoutGravity(87)", "showBannerAd", "hideBannerAd"}));
  // The library loads by itself and always has a video to offer.
  Provider().RequestBanner();
  Provider().RequestInterstitial();
  Provider().RequestReward();
  EXPECT_EQ(w.LibraryCalls().size(), 7u);
  EXPECT_TRUE(Provider().IsVideoAdAvaliable());
}

TEST_F(ShadsdkTest, UnreachableLibraryAnswersAsAFailureToShowNextFrame) {
  // Broken after Init, so set-up has succeeded and the show call is the one that fails.
  w.bridge.library->object->failing = true;
  Provider().ShowRewardAd(Note("video ok"), Note("video fail"));
  EXPECT_TRUE(outcomes.empty());  // never inside the call
  EXPECT_TRUE(w.world.LogLines().Contains(engine::LogLevel::Error, "[SHADSDK]showVideoAd failed"));
  // The fail action is put off to the next frame, so a caller is not re-entered while still inside
  // its show call.
  w.world.RunFrames(1);
  EXPECT_EQ(outcomes, (Strings{"video fail"}));
}

TEST_F(ShadsdkTest, FullScreenAdvertPausesAndResumesTheGameByName) {
  // A scale other than 1 tells restoring the earlier value apart from resetting to normal speed.
  w.world.Engine().SetTimeScale(0.5);
  ASSERT_TRUE(w.world.Engine().SendMessage("StagehandAdMgr", "SEND_GAME_PAUSE", ""));
  EXPECT_TRUE(StagehandSystem::IsGamePause());
  EXPECT_EQ(w.world.Engine().TimeScale(), 0.0);
  const double before = w.world.Engine().Time().time;
  w.world.Advance(1);
  EXPECT_EQ(w.world.Engine().Time().time, before);  // game time stands still under the advert
  ASSERT_TRUE(w.world.Engine().SendMessage("StagehandAdMgr", "SEND_GAME_LIVE", ""));
  EXPECT_FALSE(StagehandSystem::IsGamePause());
  EXPECT_EQ(w.world.Engine().TimeScale(), 0.5);
}

TEST_F(ShadsdkTest, ASecondBridgeComponentRemovesItself) {
  SHADSDK* first = SHADSDK::instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Owner().Name(), SHADSDK::kReceiverName);
  EXPECT_TRUE(first->IsInitialized());
  engine::SceneObject& other = w.world.Engine().CreateObject("AnotherBridge");
  // The duplicate destroys the object it sits on, not just itself, and the first instance stays in
  // place.
  other.AddComponent<SHADSDK>();
  EXPECT_FALSE(other.IsAlive());
  EXPECT_EQ(SHADSDK::instance(), first);

  // Once the instance is gone a new one is made on demand.
  w.world.Engine().Destroy(first->Owner());
  w.world.RunFrames(1);
  SHADSDK* next = SHADSDK::instance();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->IsAlive());
  EXPECT_EQ(w.world.Engine().FindObject(SHADSDK::kReceiverName), &next->Owner());
}

// --- AdMob

class AdmobTest : public ::testing::Test {
 protected:
  void Start(const std::string& ids = ad_fakes::kIds) {
    w.Configure("\"GOOGLE_ADMOB\"", "\"GOOGLE_ADMOB\"", "\"GOOGLE_ADMOB\"", ids);
    // The cast is unchecked, so the configuration above has to select AdMob for videos.
    ad = static_cast<StagehandAdmobAd*>(Manager().GetRewardPlugin());
    ad->Init();
  }
  com::lumora::stagehand::AdAction Note(std::string what) {
    return [this, what] { outcomes.push_back(what); };
  }
  size_t Count(std::string_view prefix) const { return w.admob.log->Count(prefix); }

  AdWorld w;
  StagehandAdmobAd* ad = nullptr;
  Strings outcomes;
};

TEST(AdmobLayout, BannerLayoutChoosesPositionAndSize) {
  struct Case {
    int gravity, width, height;
    AdmobAdPosition position;
    AdmobAdSize size;
  };
  // Gravity 48 gives Top, and 87 and 17 give Bottom. Size depends on width as well as height:
  // 300x250 gives Banner, while 320x250 gives MediumRectangle. Heights 50, 90 and 100 at width 320
  // give SmartBanner, but 60 gives Banner.
  const Case cases[] = {
      {87, 320, 50, AdmobAdPosition::Bottom, AdmobAdSize::SmartBanner},
      {48, 300, 250, AdmobAdPosition::Top, AdmobAdSize::Banner},
      {48, 320, 250, AdmobAdPosition::Top, AdmobAdSize::MediumRectangle},
      {48, 320, 90, AdmobAdPosition::Top, AdmobAdSize::SmartBanner},
      {48, 320, 100, AdmobAdPosition::Top, AdmobAdSize::SmartBanner},
      {17, 320, 60, AdmobAdPosition::Bottom, AdmobAdSize::Banner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gravity << " " << c.width << "x" << c.height);
    AdWorld world;
    world.Configure("\"GOOGLE_ADMOB\"");
    auto* admob = static_cast<StagehandAdmobAd*>(Manager().GetBannerPlugin());
    admob->Init();
    // Comes before the request, because size and position are handed over when the view is
    // created.
    admob->SetBannerLayout(c.gravity, c.width, c.height);
    admob->RequestBanner();
    EXPECT_EQ(world.admob.lastPosition, c.position);
    EXPECT_EQ(world.admob.lastSize, c.size);
  }
}

TEST_F(AdmobTest, BannerViewIsCreatedOnceLoadedOnShowAndDestroyedOnHide) {
  Start();
  EXPECT_EQ(w.admob.log->calls, (Strings{"initialize app-1"}));
  ad->RequestBanner();
  ad->RequestBanner();
  EXPECT_EQ(Count("bannerView banner-1"), 1u);
  EXPECT_EQ(Count("banner.load"), 0u);  // requesting does not load
  ad->ShowBanner();
  EXPECT_EQ(Count("banner.load"), 1u);
  ad->HideBanner();
  EXPECT_TRUE(w.admob.banner->destroyed);
  // Hiding dropped the view, so showing again has to create and load another without a request:
  // two views and two loads so far.
  ad->ShowBanner();  // a new view
  EXPECT_EQ(Count("bannerView banner-1"), 2u);
  EXPECT_EQ(Count("banner.load"), 2u);
  w.admob.banner->RaiseLoaded();
  w.admob.banner->RaiseFailed("No fill");
  w.admob.banner->RaiseOpening();
  EXPECT_TRUE(w.world.Logged("[Admob]HandleOnBannerAdLoaded event received"));
  EXPECT_TRUE(w.world.Logged("[Admob]HandleOnBannerAdFailedToLoad event received"));
  EXPECT_TRUE(w.world.Logged("[Admob]HandleOnBannerAdOpened event received"));
}

TEST_F(AdmobTest, BannerListenerHearsTheEventsWithTheNetworkName) {
  struct Listener : com::lumora::stagehand::IStagehandAdBannerListener {
    void OnBannerLoaded(std::string_view t) override { seen.push_back("loaded " + std::string(t)); }
    void OnBannerFailed(std::string_view t) override { seen.push_back("failed " + std::string(t)); }
    void OnBannerClosed(std::string_view t) override { seen.push_back("closed " + std::string(t)); }
    void OnBannerClicked(std::string_view t) override { seen.push_back("clicked " + std::string(t)); }
    Strings seen;
  } listener;
  Start();
  ad->SetBannerListener(&listener);
  ad->ShowBanner();
  w.admob.banner->RaiseLoaded();
  w.admob.banner->RaiseFailed("No fill");
  w.admob.banner->RaiseOpening();
  w.admob.banner->RaiseClosed();
  ad->SetBannerListener(nullptr);
  // A failure passes the network's message, not the name "admob", and an opening is reported as a
  // click.
  EXPECT_EQ(listener.seen, (Strings{"loaded admob", "failed No fill", "clicked admob", "closed admob"}));
}

TEST_F(AdmobTest, InterstitialIsSingleUseAndPaysOnlyWhenOpened) {
  Start();
  ad->RequestInterstitial();
  // Kept by copy, because closing creates the next interstitial and the fake then points to that
  // one.
  auto first = w.admob.interstitial;
  EXPECT_EQ(Count("interstitial.load"), 1u);

  ad->ShowInterstitial(Note("ok"), Note("fail"));  // not loaded yet
  EXPECT_TRUE(w.world.Logged("StagehandAdmobAds: show inst ad False"));
  EXPECT_EQ(outcomes, (Strings{"fail"}));

  first->RaiseLoaded();
  EXPECT_TRUE(w.world.Logged("[Admob]HandleOnInstAdLoaded event received"));
  ad->ShowInterstitial(Note("ok"), Note("fail"));
  EXPECT_TRUE(w.world.Logged("StagehandAdmobAds: show inst ad True"));
  EXPECT_EQ(Count("interstitial.show"), 1u);
  // Both events are raised before the outcome is checked, so this part does not settle which of
  // them runs "ok".
  first->RaiseOpening();
  first->RaiseClosed();
  EXPECT_TRUE(w.world.Logged("[Admob]HandleOnInstAdOpened event received"));
  EXPECT_TRUE(w.world.Logged("[Admob]HandleOnInstAdClosed event received"));
  EXPECT_EQ(outcomes, (Strings{"fail", "ok"}));
  EXPECT_TRUE(first->destroyed);
  EXPECT_NE(w.admob.interstitial, first);  // the next one is already loading
  EXPECT_EQ(Count("interstitial.load"), 2u);

  // A close without an opening pays nothing.
  auto second = w.admob.interstitial;
  second->RaiseLoaded();
  ad->ShowInterstitial(Note("ok2"), Note("fail2"));
  // Neither action runs: no "ok2" for want of an opening, and no "fail2", since the advert was
  // loaded when shown.
  second->RaiseClosed();
  EXPECT_EQ(outcomes, (Strings{"fail", "ok"}));
}

TEST_F(AdmobTest, RewardedVideoPaysOnCloseAndIsRequestedAgain) {
  Start();
  ad->RequestReward();
  ad->RequestReward();
  EXPECT_EQ(Count("video.addHandlers"), 1u);  // the shared object keeps one set of handlers
  EXPECT_EQ(Count("video.load video-1"), 2u);
  EXPECT_FALSE(ad->IsVideoAdAvaliable());

  ad->ShowRewardAd(Note("ok"), Note("fail"));
  EXPECT_TRUE(w.world.Logged("StagehandAdmobAds: show video ad False"));
  EXPECT_EQ(outcomes, (Strings{"fail"}));

  w.admob.video->RaiseLoaded();
  EXPECT_TRUE(ad->IsVideoAdAvaliable());
  ad->ShowRewardAd(Note("ok"), Note("fail"));
  EXPECT_TRUE(w.world.Logged("StagehandAdmobAds: show video ad True"));
  EXPECT_EQ(Count("video.show"), 1u);
  // The close alone pays here, without an opening event, unlike the interstitial. It also starts
  // the third load.
  w.admob.video->RaiseClosed();
  EXPECT_EQ(outcomes, (Strings{"fail", "ok"}));
  EXPECT_EQ(Count("video.load video-1"), 3u);
  EXPECT_TRUE(w.world.Logged("[Admob]HandleRewardBasedVideoClosed event received"));

  // The callbacks were forgotten: a second close pays nothing.
  w.admob.video->RaiseClosed();
  EXPECT_EQ(outcomes, (Strings{"fail", "ok"}));
}

TEST(AdmobIds, AbsentIdsServeNothing) {
  struct Case {
    const char* ids;
    bool initialised;
  };
  // Initialisation depends on the app id alone: rows one and two have one and start, though their
  // video id, "0" or empty, counts as absent. An app id of "0", a missing one and an unreadable
  // list all leave the provider unstarted.
  const Case cases[] = {
      {R"({"admob.appid":"app-1","admob.banner":"b","admob.inst":"i","admob.video":"0"})", true},
      {R"({"admob.appid":"app-1","admob.banner":"b","admob.inst":"i","admob.video":""})", true},
      {R"({"admob.appid":"0","admob.banner":"b","admob.inst":"i","admob.video":"v"})", false},
      {R"({"admob.banner":"b"})", false},
      {"not json", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ids);
    AdWorld world;
    world.Configure("\"GOOGLE_ADMOB\"", "\"GOOGLE_ADMOB\"", "\"GOOGLE_ADMOB\"", c.ids);
    auto* admob = static_cast<StagehandAdmobAd*>(Manager().GetRewardPlugin());
    admob->Init();
    EXPECT_EQ(admob->IsInitialized(), c.initialised);
    admob->RequestReward();
    EXPECT_EQ(world.admob.log->Count("video.load"), 0u);
    EXPECT_FALSE(admob->IsVideoAdAvaliable());
    Strings seen;
    admob->ShowRewardAd([&] { seen.push_back("ok"); }, [&] { seen.push_back("fail"); });
    EXPECT_EQ(seen, (Strings{"fail"}));  // at once
    if (!c.initialised) {
      admob->ShowInterstitial([&] { seen.push_back("ok"); }, [&] { seen.push_back("inst fail"); });
      EXPECT_EQ(seen, (Strings{"fail", "inst fail"}));
      admob->ShowBanner();
      admob->RequestInterstitial();
      // Without an app id the plug-in must not be touched at all, not even by an initialize call.
      EXPECT_EQ(world.admob.log->calls, Strings{});
    }
  }
}

TEST_F(AdmobTest, FailedLoadsAreRetriedTenSecondsLaterFiveTimesInAll) {
  Start();
  ad->RequestInterstitial();
  ad->RequestReward();
  auto loads = [&] { return Count("interstitial.load") + Count("video.load"); };
  // Every load fails, by turns; the two kinds draw on one budget.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    if (i % 2 == 0)
      w.admob.interstitial->RaiseFailed("No fill");
    else
      w.admob.video->RaiseFailed("Internal error");
    const size_t before = loads();
    // 9.9 seconds is just short of the delay and 9.9 + 0.2 = 10.1 just past it, which places the
    // retry at about ten seconds.
    w.world.Advance(9.9);
    EXPECT_EQ(loads(), before);
    w.world.Advance(0.2);
    // Failures 0 to 4 each earn one more load; from i = 5 the five retries are spent and the count
    // stands still.
    EXPECT_EQ(loads(), before + (i < 5 ? 1u : 0u));
  }
  EXPECT_EQ(ad->RetryTimesLeft(), 0);
  EXPECT_TRUE(w.world.Logged("[Admob]HandleOnInstAdFailedToLoad event receivedNo fill"));
  EXPECT_TRUE(w.world.Logged("[Admob]HandleRewardBasedVideoFailedToLoadInternal error"));
}

TEST_F(AdmobTest, FailuresAtOnceNeverExceedTheBudget) {
  Start();
  ad->RequestInterstitial();
  ad->RequestReward();
  // Both kinds fail before any time passes, so two retries can be waiting together. Four rounds
  // make 8 failures against a budget of 5.
  for (int i = 0; i < 4; ++i) {
    w.admob.interstitial->RaiseFailed("No fill");
    w.admob.video->RaiseFailed("No fill");
    w.world.Advance(10.1);
  }
  EXPECT_EQ(Count("interstitial.load") + Count("video.load"), 2u + 5u);
  EXPECT_EQ(ad->RetryTimesLeft(), 0);
}

}  // namespace
