/*
 * Runs the advert manager inside a simulated world that records ad library calls, HTTP requests,
 * log lines and analytics events. A typical test chooses the providers with Configure, calls Init,
 * asks for an advert and then delivers the library's callbacks by hand. Deferred work is observed
 * by running frames or advancing the clock, so a check made before that step shows what happened
 * inside the call itself. The show rate lives in a static counter that outlasts a single test, so
 * tests that compare it store a known value first. The last test needs none of this and checks a
 * native advert placeholder in a plain world.
 */
#include "ads/GameAdManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/AdFakes.h"
#include "ads/ImageNativeAd.h"
#include "engine/Audio.h"
#include "engine/Fields.h"
#include "engine/UI.h"

namespace {

using ad_fakes::AdWorld;
using com::lumora::stagehand::XPlayerPrefs;
using Strings = std::vector<std::string>;

class GameAdManagerTest : public ::testing::Test {
 protected:
  GameAdManagerTest() {
    // The first hook supplies the channel that shows up as c=chan9 in request addresses. The
    // second joins title and message with a bar, so one string comparison covers both.
    GameAdManager::SetPlatformHooks({[] { return std::string("chan9"); },
                                     [this](std::string_view title, std::string_view message) {
                                       alerts.push_back(std::string(title) + "|" + std::string(message));
                                     }});
  }
  // The hooks are set through a static function and one of them captures this fixture, so they are
  // cleared while alerts still exists. Left in place, a later alert would write into a destroyed
  // object.
  ~GameAdManagerTest() override { GameAdManager::SetPlatformHooks({}); }

  GameAdManager& Ads() { return *GameAdManager::Instance(); }
  // Counts the two outcomes of a rewarded video.
  void ShowVideo() {
    // Both callbacks capture the fixture, so a test can check that one outcome happened and the
    // other did not.
    Ads().ShowVideo([this] { ++successes; }, [this] { ++failures; });
  }

  // Declared first, so it is built before the members the callbacks write to and destroyed after
  // them.
  AdWorld w;
  Strings alerts;
  int successes = 0;
  int failures = 0;
};

TEST_F(GameAdManagerTest, RemovedBeforeStartTouchesNoNetworkAndPaysAtOnce) {
  w.Configure("\"SHADSDK\"");
  // The flag has to be stored before Init, because the point is that Init starts nothing when
  // adverts are already removed.
  XPlayerPrefs::SetInt("sh_ad_remove", 1);
  w.world.Screen().SetOrientation(engine::ScreenOrientation::LandscapeLeft);

  Ads().Init();
  EXPECT_FALSE(Ads().IsInit());
  // Sampled inside the reward action: comparing it with the orientation after the call reveals the
  // order of the two steps.
  std::optional<engine::ScreenOrientation> orientationInAction;
  Ads().ShowVideo(
      [&] {
        ++successes;
        orientationInAction = w.world.Screen().Orientation();
      },
      [&] { ++failures; });
  // Paid inside the call, and portrait set only after the reward ran.
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(orientationInAction, engine::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(w.world.Screen().Orientation(), engine::ScreenOrientation::Portrait);
  EXPECT_TRUE(w.world.Logged("video ad is removed, pass"));

  Ads().ShowBanner();
  Ads().ShowInterstitial();
  // With adverts present, a zero-second hide would hide on the next frame and show again a second
  // later. Advancing three seconds gives such work time to appear, so the empty call list below
  // means it was refused and not merely pending.
  Ads().HideBannerForSeconds(0);
  w.world.Advance(3);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(w.LibraryCalls().empty());
  EXPECT_TRUE(w.Http().Requests().empty());
  EXPECT_TRUE(w.analytics.events.empty());
  EXPECT_FALSE(com::lumora::stagehand::StagehandAdMgr::Instance()->IsInit());
}

TEST_F(GameAdManagerTest, InitStartsTheProvidersOnceAndRequestsAdverts) {
  w.Configure("\"SHADSDK\"");
  Ads().Init();
  ASSERT_TRUE(Ads().IsInit());
  // One library component serves all three kinds: initialised once, the banner at the bottom.
  EXPECT_EQ(w.LibraryCalls(), (Strings{"initialize", "setBannerLayoutGravity(87)"}));
  // Init sends its own request, with no separate RequestAds call by the test. The address is
  // complete before a frame has run.
  ASSERT_EQ(w.Http().Requests().size(), 1u);
  EXPECT_EQ(w.Http().Requests()[0].url,
            "https://ads.example.test/ads/?p=android&b=com.lumora.starnotes&f=json&c=chan9");
  EXPECT_TRUE(w.world.Logged("GameAdManager init"));
  EXPECT_TRUE(w.world.Logged("GameAdManager RequestAds"));
  // The provider's component sits on a scene object that can be found by name, and it must be the
  // same object the singleton reports as its owner.
  EXPECT_EQ(w.world.Engine().FindObject("StagehandAdMgr"), &com::lumora::stagehand::StagehandAdMgr::Instance()->Owner());
}

// The endpoint the game ships with is a placeholder under ".invalid": the start asks no one and
// says so in one line.
TEST_F(GameAdManagerTest, InitWithAnEndpointNobodyConfiguredSaysOnceThatAdvertsAreOffline) {
  w.Write("settings/endpoints.json", R"({"adEndpoint":"https://ads.lumora-games.invalid"})");
  w.Configure("\"SHADSDK\"");
  Ads().Init();
  // Gives the refused request time to report back, so the single line counted below covers both
  // the start and the failure callback.
  w.world.RunFrames(2);
  ASSERT_TRUE(Ads().IsInit());
  EXPECT_TRUE(w.Http().Requests().empty());
  EXPECT_EQ(w.world.LogLines().Count("adverts are offline"), 1u);
  // An unconfigured endpoint is an expected state, so no line may be logged at error level.
  for (const engine::LogLine& line : w.world.LogLines().Lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(GameAdManagerTest, BeforeInitRequestsAndInterstitialsAreRefused) {
  w.Configure("\"SHADSDK\"");
  Ads().RequestAds();
  EXPECT_TRUE(w.world.LogLines().Contains(engine::LogLevel::Error, "GameAdManager is not init, return"));
  w.world.LogLines().Clear();
  Ads().ShowInterstitial();
  // The text equals the one from RequestAds but the level differs: asking for adverts too early is
  // an error, showing an interstitial too early is mere information.
  EXPECT_TRUE(w.world.LogLines().Contains(engine::LogLevel::Info, "GameAdManager is not init, return"));
  // Nothing may have been queued for later either, so frames run before the two lists are checked.
  w.world.RunFrames(2);
  EXPECT_TRUE(w.LibraryCalls().empty());
  EXPECT_TRUE(w.Http().Requests().empty());
}

TEST_F(GameAdManagerTest, NoVideoAvailableAlertsOnceAndFailsWithoutAnEvent) {
  // The third argument chooses the video provider. AdMob is used here because the fake does not
  // answer its load by itself, which leaves a video requested but not available.
  w.Configure("\"SHADSDK\"", "\"SHADSDK\"", "\"GOOGLE_ADMOB\"");
  Ads().Init();
  ASSERT_EQ(w.admob.log->Count("video.load video-1"), 1u);  // requested, never loaded
  EXPECT_FALSE(Ads().getRewardOK());

  ShowVideo();
  w.world.RunFrames(3);
  EXPECT_EQ(alerts, (Strings{"网络错误|暂时无法显示广告，请稍后重试"}));
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(successes, 0);
  // No video was started, so neither the success nor the failure event is sent, even though the
  // caller's failure action runs.
  EXPECT_TRUE(w.analytics.AdProperties().empty());
  EXPECT_EQ(w.admob.log->Count("video.show"), 0u);
}

TEST_F(GameAdManagerTest, WithoutAnAlertHookTheAlertIsLogged) {
  // Undoes the hooks the fixture installed. The alert then goes to the log as a warning, with the
  // title in square brackets before the message, and the failure action still runs.
  GameAdManager::SetPlatformHooks({});
  w.Configure("\"SHADSDK\"", "\"SHADSDK\"", "\"GOOGLE_ADMOB\"");
  Ads().Init();
  ShowVideo();
  EXPECT_TRUE(w.world.LogLines().Contains(engine::LogLevel::Warning, "[网络错误]暂时无法显示广告，请稍后重试"));
  EXPECT_EQ(failures, 1);
}

TEST_F(GameAdManagerTest, VideoOutcomesSendTheirEventBeforeTheCallersAction) {
  w.Configure("\"SHADSDK\"");
  Ads().Init();
  // Each action stores a copy of the events sent so far. An event sent after the action would be
  // absent from that copy, which is how the order is proved.
  std::vector<Strings> seenBySuccess, seenByFail;
  auto show = [&] {
    Ads().ShowVideo([&] { seenBySuccess.push_back(w.analytics.AdProperties()); },
                    [&] { seenByFail.push_back(w.analytics.AdProperties()); });
  };

  show();
  EXPECT_EQ(w.LibraryCalls().back(), "showVideoAd");
  EXPECT_TRUE(w.Deliver("onADCompleteCallback"));
  EXPECT_TRUE(seenBySuccess.empty());  // completion alone pays nothing
  // The reward needs both callbacks: completion marks the video as watched, and closing it pays.
  EXPECT_TRUE(w.Deliver("onADCloseCallback"));
  ASSERT_EQ(seenBySuccess.size(), 1u);
  EXPECT_EQ(seenBySuccess[0], (Strings{"ad_video_show_success"}));

  show();
  EXPECT_TRUE(w.Deliver("onShowFailedCallback", "no fill"));
  ASSERT_EQ(seenByFail.size(), 1u);
  // The event list keeps growing over the two shows, so the second snapshot holds the earlier
  // success followed by the new failure.
  EXPECT_EQ(seenByFail[0], (Strings{"ad_video_show_success", "ad_video_show_fail"}));
  EXPECT_EQ(seenBySuccess.size(), 1u);
}

TEST_F(GameAdManagerTest, BannerEventIsSentOnEveryShowEvenWithoutABanner) {
  // AdMob without a banner id: the provider has nothing to show.
  w.Configure("\"GOOGLE_ADMOB\"", "\"GOOGLE_ADMOB\"", "\"GOOGLE_ADMOB\"",
              R"({"admob.appid":"app-1","admob.inst":"inst-1","admob.video":"video-1"})");
  Ads().Init();
  Ads().ShowBanner();
  Ads().ShowBanner();
  EXPECT_EQ(w.admob.log->Count("bannerView"), 0u);
  // The event follows the game's call and not the provider's result, so two calls give two events
  // although no banner view was created.
  EXPECT_EQ(w.analytics.AdProperties(), (Strings{"ad_banner_show_success", "ad_banner_show_success"}));
  EXPECT_EQ(w.world.LogLines().Count("[GameAdManager]Show Banner ad"), 2u);
}

TEST_F(GameAdManagerTest, InterstitialSuccessIsReportedAndFailureIsSilent) {
  w.Configure("\"SHADSDK\"");
  Ads().Init();
  Ads().ShowInterstitial();
  EXPECT_TRUE(w.world.Logged("Show Interstitial ad"));
  EXPECT_EQ(w.LibraryCalls().back(), "showInterstitialAd");
  // Unlike a video, an interstitial needs no completion callback: closing it is enough for the
  // success event.
  w.Deliver("onADCloseCallback");
  EXPECT_EQ(w.analytics.AdProperties(), (Strings{"ad_inst_show_success"}));

  Ads().ShowInterstitial();
  w.Deliver("onShowFailedCallback", "no fill");
  // The same single entry as before: the failed show added neither a success nor a failure event.
  EXPECT_EQ(w.analytics.AdProperties(), (Strings{"ad_inst_show_success"}));
}

TEST_F(GameAdManagerTest, HideBannerForSecondsHidesNextFrameAndShowsOneSecondLate) {
  w.Configure("\"SHADSDK\"");
  Ads().Init();
  w.LibraryCalls().clear();
  struct Case {
    int seconds;
    // Seconds from the hide to the re-show, one more than the game asked for: 0 gives 1.0 and 2
    // gives 3.0.
    double hiddenFor;
  };
  for (Case c : {Case{0, 1.0}, Case{2, 3.0}}) {
    SCOPED_TRACE(c.seconds);
    auto& calls = w.bridge.library->object;
    calls->calls.clear();
    Ads().HideBannerForSeconds(c.seconds);
    EXPECT_TRUE(w.world.Logged("Hide Banner ad"));
    // The hide waits for the next frame, so the library has not been called when
    // HideBannerForSeconds returns.
    EXPECT_EQ(calls->Count("hideBannerAd"), 0u);
    w.world.RunFrames(1);
    EXPECT_EQ(calls->Count("hideBannerAd"), 1u);
    // The two steps bracket the moment of the re-show. For a request of 2 seconds there is still
    // no show 2.9 seconds after the hide, and exactly one at 3.1.
    w.world.Advance(c.hiddenFor - 0.1);
    EXPECT_EQ(calls->Count("showBannerAd"), 0u);
    w.world.Advance(0.2);
    EXPECT_EQ(calls->Count("showBannerAd"), 1u);
  }
  // The re-show is not a banner request of the game: no event.
  EXPECT_TRUE(w.analytics.AdProperties().empty());
}

TEST_F(GameAdManagerTest, HideBannerForSecondsEndsWithTheManagersObject) {
  w.Configure("\"SHADSDK\"");
  Ads().Init();
  Ads().HideBannerForSeconds(1);
  w.world.RunFrames(1);
  // The hide has already run, and the re-show would be due two seconds after it. Destroying the
  // owner ends the wait, so the three seconds below pass without a show.
  w.world.Engine().Destroy(Ads().Owner());
  w.world.Advance(3);
  EXPECT_EQ(w.bridge.library->object->Count("showBannerAd"), 0u);
}

TEST_F(GameAdManagerTest, SetAdRemoveLeavesTheBannerUntilRemovedAndPersists) {
  w.Configure("\"SHADSDK\"");
  Ads().Init();
  Ads().ShowBanner();
  auto& library = *w.bridge.library->object;
  ASSERT_EQ(library.Count("showBannerAd"), 1u);

  Ads().SetAdRemove(true);
  // Setting the flag does not touch a banner that is on screen. Taking it down is the separate
  // RemoveBanner call below.
  EXPECT_EQ(library.Count("hideBannerAd"), 0u);
  Ads().ShowBanner();
  // Both counts stay at one: with the flag set, ShowBanner reaches neither the library nor the
  // analytics.
  EXPECT_EQ(library.Count("showBannerAd"), 1u);
  EXPECT_EQ(w.analytics.AdProperties().size(), 1u);
  EXPECT_TRUE(Ads().IsInit());  // the providers stay as they were

  Ads().RemoveBanner();
  EXPECT_EQ(library.Count("hideBannerAd"), 1u);

  // Saved at once: a fresh load of the store reads the flag.
  XPlayerPrefs::Configure({w.world.DataDir(), &w.world.Preferences(), {}});
  EXPECT_EQ(XPlayerPrefs::GetInt("sh_ad_remove"), 1);
  EXPECT_TRUE(Ads().IsAdRemoved());
  Ads().SetAdRemove(false);
  XPlayerPrefs::Configure({w.world.DataDir(), &w.world.Preferences(), {}});
  // Clearing the flag is saved at once too, so a reload does not bring the old 1 back.
  EXPECT_EQ(XPlayerPrefs::GetInt("sh_ad_remove"), 0);
}

TEST_F(GameAdManagerTest, OnlyTheValueOneRemovesAdverts) {
  w.Configure("\"SHADSDK\"");
  // The flag is compared with exactly 1, so another non-zero value leaves adverts on.
  XPlayerPrefs::SetInt("sh_ad_remove", 2);
  EXPECT_FALSE(Ads().IsAdRemoved());
  Ads().Init();
  EXPECT_TRUE(Ads().IsInit());
}

TEST(GameAdManagerShowRate, ParsesDecimalIntegersWithWhiteSpaceAround) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  // After trimming, the whole text must be one decimal integer that fits 32 bits: 2147483647 is
  // kept, while 2147483648 is rejected and not wrapped or clamped. The lowest value is written as
  // -2147483647 - 1 because the literal 2147483648 does not fit an int before the minus is
  // applied.
  const Case cases[] = {
      {"7", 7},
      {" 7 ", 7},
      {"\t12\r\n", 12},
      {"+4", 4},
      {"-3", -3},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"2.5", std::nullopt},
      {"7a", std::nullopt},
      {"1 2", std::nullopt},
      {"+", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(GameAdManager::ParseShowRate(c.text), c.value) << "'" << c.text << "'";
}

TEST_F(GameAdManagerTest, FetchedRateReplacesInstCounterOnlyWhenAboveZero) {
  w.Configure("\"SHADSDK\"");
  std::string body;
  // The responder reads body by reference when a request arrives, so changing the string in the
  // loop changes the next answer.
  w.Http().RespondWith([&](const engine::HttpRequest&) { return engine::FakeHttpClient::Ok(body); });
  struct Case {
    const char* body;
    int32_t expected;
  };
  // A rate of 0 or -2 parses but is not above zero. The words, the fraction and the empty string
  // do not parse, and a record without the member reads as "0", so all of these keep the 7.
  const Case cases[] = {
      {R"({"cfg_show_rate":" 9 "})", 9},
      {R"({"cfg_show_rate":"0"})", 7},
      {R"({"cfg_show_rate":"-2"})", 7},
      {R"({"cfg_show_rate":"often"})", 7},
      {R"({"cfg_show_rate":"2.5"})", 7},
      {R"({"cfg_show_rate":""})", 7},
      {R"({"Layout":"layout_normal"})", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Restores a known counter before the row, so a rejected rate shows as 7 and not as the 9 left
    // by the first row.
    GameAdManager::ApplyShowRate("7", "", "");
    ASSERT_EQ(GameAdManager::InstCounter(), 7);
    body = c.body;
    Ads().FetchAdConfig();
    w.world.RunFrames(2);
    EXPECT_EQ(GameAdManager::InstCounter(), c.expected);
  }
  EXPECT_TRUE(w.world.LogLines().Contains(
      engine::LogLevel::Warning,
      "[FetchAdConfig] fetch adc info, inst count :9, bundleID:com.lumora.starnotes, channelID:chan9"));
  // Each row's reset to 7, and the 9: no other row stored anything.
  EXPECT_EQ(w.world.LogLines().Count("[FetchAdConfig] fetch adc info"), std::size(cases) + 1);
}

TEST_F(GameAdManagerTest, FailedFetchIsLoggedAndKeepsTheCounter) {
  w.Configure("\"SHADSDK\"");
  GameAdManager::ApplyShowRate("6", "", "");
  w.Http().RespondWith([](const engine::HttpRequest&) {
    return engine::FakeHttpClient::Failure(engine::HttpOutcome::ProcessingTimedOut);
  });
  Ads().FetchAdConfig();
  w.world.RunFrames(2);
  EXPECT_TRUE(w.world.LogLines().Contains(engine::LogLevel::Error,
                                          "[FetchAdConfig] ERROR Processing the request Timed Out!"));
  EXPECT_EQ(GameAdManager::InstCounter(), 6);

  // A refused answer (not found) reports nothing and changes nothing.
  w.world.LogLines().Clear();
  w.Http().RespondWith([](const engine::HttpRequest&) { return engine::FakeHttpClient::Status(404); });
  Ads().FetchAdConfig();
  w.world.RunFrames(2);
  // An HTTP error status runs neither callback, so there is no error line here, unlike the timeout
  // above.
  EXPECT_FALSE(w.world.Logged("[FetchAdConfig] ERROR"));
  EXPECT_EQ(GameAdManager::InstCounter(), 6);
}

TEST(ImageNativeAdTest, HidesItsPlaceholderWhenCreated) {
  testing_support::TestWorld world;
  engine::SceneObject& root = world.Engine().CreateObject("NativeAd");
  engine::Image* image = nullptr;
  engine::Text* text = nullptr;
  {
    engine::CreationBatch batch(world.Engine());
    image = root.CreateChild("Image").AddComponent<engine::Image>();
    text = root.CreateChild("Text").AddComponent<engine::Text>();
    auto* ad = root.AddComponent<ImageNativeAd>();
    // The fields are filled while the batch is still open, since the component hides whatever they
    // point to when it is created. The checks wait until the batch has closed.
    ASSERT_TRUE(engine::SetFieldTarget(*ad, "nativeAdImage", image));
    ASSERT_TRUE(engine::SetFieldTarget(*ad, "nativeAdText", text));
  }
  // The components are switched off, which hides the picture and the text without deactivating
  // their objects.
  EXPECT_FALSE(image->Enabled());
  EXPECT_FALSE(text->Enabled());
}

}  // namespace
