/*
 * Follows the game recommendation panel from the request for its list to the click on a game.
 * ShowWebviewInformation checks a local switch and the network, creates the panel invisible and
 * asks for the list; a usable list makes it fade in, fetch one picture per game and count down to
 * closing. The tests step through this frame by frame, since the list arrives on one frame and the
 * pictures on the next. Separate groups cover a single button with its click rules, and the parser
 * that reads a list from JSON or from HTML anchors.
 */
#include "ads/SimpleWebview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/GViewButton.h"
#include "ads/TidalAdMsgParser.h"
#include "ads/WebviewTemplates.h"
#include "engine/FakeHttpClient.h"
#include "engine/JavaBridge.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "engine/UI.h"
#include "engine/UrlOpener.h"
#include "support/TestWorld.h"

namespace com::lumora::stagehand::webview {
namespace {

using engine::FakeHttpClient;
using engine::HttpOutcome;

// The address for Android, which the editor uses as well. The canned answers and the request
// counts are keyed by this exact text, so a change in the order of the parameters would break many
// tests at once.
constexpr const char* kListUrl = "https://ads.test/ads/?p=android&b=com.pkg&f=json&v=2&c=ch1";

// The device's Java side, as far as the panel reaches it: the asset text and the payment
// library's link opener.
class FakeJava : public engine::IJavaBridge {
 public:
  struct Class : engine::IJavaClass {
    // The transparent comparator lets a string_view be looked up without first building a string.
    std::map<std::string, std::function<engine::JavaValue(engine::JavaArgs)>, std::less<>> methods;
    std::map<std::string, engine::JavaValue, std::less<>> fields;
    engine::JavaValue CallStatic(std::string_view method, engine::JavaArgs args) override {
      auto it = methods.find(method);
      // An unknown method throws, as a real Java call would, so a misspelt name surfaces as an
      // error and not as an empty result.
      if (it == methods.end()) throw engine::JavaException("NoSuchMethodError: " + std::string(method));
      return it->second(std::move(args));
    }
    engine::JavaValue GetStatic(std::string_view field) override {
      auto it = fields.find(field);
      // An unknown field yields an empty value and does not throw, unlike an unknown method.
      return it == fields.end() ? engine::JavaValue{} : it->second;
    }
  };
  struct Activity : engine::IJavaObject {
    // The activity is merely passed around as a context, so it accepts any call and returns
    // nothing.
    engine::JavaValue Call(std::string_view, engine::JavaArgs) override { return {}; }
  };

  FakeJava() {
    classes["engine.GameActivity"] = std::make_shared<Class>();
    classes["engine.GameActivity"]->fields["currentActivity"] =
        std::shared_ptr<engine::IJavaObject>(std::make_shared<Activity>());
    auto utils = std::make_shared<Class>();
    utils->methods["readTextFileFromAssets"] = [this](engine::JavaArgs args) -> engine::JavaValue {
      // The file name is the second argument. Indexing the map creates an empty entry for an
      // unknown name, so a test that sets no switch file makes the panel read an empty text.
      return assets[std::get<std::string>(args.at(1))];
    };
    classes["com.lumora.shjniutils.shcoreutils.SHCoreUtils"] = utils;
    auto payment = std::make_shared<Class>();
    payment->methods["OpenHpLink"] = [this](engine::JavaArgs args) -> engine::JavaValue {
      // Throws before the link is recorded, so a failed opening leaves the list unchanged.
      if (paymentFails) throw engine::JavaException("java.lang.RuntimeException: no store");
      opened.push_back(std::get<std::string>(args.at(0)));
      return {};
    };
    // Registered under the panel's own constant, so the fake follows if that class name changes.
    classes[std::string(SimpleWebview::kPaymentClassName)] = payment;
  }
  std::shared_ptr<engine::IJavaClass> FindClass(std::string_view name) override {
    auto it = classes.find(name);
    // Mirrors the Java behaviour for a class that is not on the device.
    if (it == classes.end()) throw engine::JavaException("ClassNotFoundException: " + std::string(name));
    return it->second;
  }

  std::map<std::string, std::shared_ptr<Class>, std::less<>> classes;
  std::map<std::string, std::string> assets;
  std::vector<std::string> opened;
  bool paymentFails = false;
};

// The panel scales its buttons from the picture's size, so the dimensions matter and the content
// does not.
std::string Png(int width, int height) { return *engine::EncodePng(engine::Texture(width, height)); }

// Builds the list text by plain concatenation without escaping, so links and image addresses must
// not contain quotes or backslashes.
std::string ListOf(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string json = R"({"Layout":"layout_normal","Items":[)";
  for (size_t i = 0; i < items.size(); ++i)
    json += (i ? "," : "") + std::string(R"({"Link":")") + items[i].first + R"(","Image":")" + items[i].second + "\"}";
  return json + "]}";
}

class WebviewTest : public ::testing::Test {
 protected:
  WebviewTest() {
    auto& services = world.Engine().Services();
    // The services hold pointers to members of this fixture, and they must be in place before
    // Show, which reads the switch file and sends the request straight away.
    services.http = &http;
    services.urlOpener = &opener;
    services.javaBridge = &java;
    const auto root = world.DataDir() / "content";
    std::filesystem::create_directories(root / "settings");
    std::ofstream(root / "settings" / "endpoints.json")
        << R"({"adEndpoint": "https://ads.test", "webSite": "https://site.test/"})";
    world.SetContentRoot(root);
    // The panel and its buttons are created from templates looked up by path, so these have to be
    // registered before the first Show or Instantiate.
    RegisterWebviewTemplates(world.Resources());
  }

  void Show(engine::RuntimePlatform platform = engine::RuntimePlatform::Android) {
    // Counting the close callback lets tests tell a panel that closed once from one that closed
    // twice or not at all.
    SimpleWebview::ShowWebviewInformation("com.pkg", "ch1", platform, [this] { ++closes; });
  }
  // Includes inactive objects, so a null result means the panel is gone and not just hidden.
  SimpleWebview* Panel() { return world.Engine().FindComponentOfType<SimpleWebview>(engine::Inactive::Include); }
  engine::Text* TextField(std::string_view field) {
    // Reads the text through the panel's own field, so a template wired to the wrong object is
    // noticed. The panel must exist, because the pointer is used unchecked.
    return dynamic_cast<engine::Text*>(engine::GetFieldTarget(*Panel(), field));
  }

  // A panel showing a list of three games, the second of whose pictures does not arrive.
  void ShowThreeGames() {
    http.Respond(kListUrl, FakeHttpClient::Ok(ListOf({{"https://a.test", "https://img.test/a.png"},
                                                      {"https://b.test", "https://img.test/b.png"},
                                                      {"market://details?id=c", "https://img.test/c.png"}})));
    http.Respond("https://img.test/a.png", FakeHttpClient::Ok(Png(40, 30)));
    http.Respond("https://img.test/b.png", FakeHttpClient::Failure(HttpOutcome::Error, "refused"));
    http.Respond("https://img.test/c.png", FakeHttpClient::Ok(Png(160, 90)));
    Show();
    world.RunFrames(1);  // the list
    world.RunFrames(1);  // the pictures
  }

  testing_support::TestWorld world;
  FakeHttpClient http{world.Engine()};
  engine::RecordingUrlOpener opener;
  FakeJava java;
  int closes = 0;
};

TEST_F(WebviewTest, TheScreenShapeChoosesTheTemplate) {
  struct Case {
    int width, height;
    const char* copy;
  };
  // Landscape needs a width greater than the height, so a square screen of 1000 by 1000 gets the
  // portrait template.
  for (const Case& c : {Case{1080, 1920, "WebviewPanel_portrait(Clone)"}, Case{1920, 1080, "WebviewPanel_landscape(Clone)"},
                        Case{1000, 1000, "WebviewPanel_portrait(Clone)"}}) {
    SCOPED_TRACE(c.copy);
    world.Screen().SetSize(c.width, c.height);
    Show();
    engine::SceneObject* holder = world.Engine().FindObject("SHWebviewInformation");
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->Children().size(), 1u);
    EXPECT_EQ(holder->Children()[0]->Name(), c.copy);
    // The holder is removed before the next shape is tried; otherwise the lookup by name could
    // find the panel of the previous row.
    holder->Destroy();
    world.RunFrames(1);
  }
  EXPECT_EQ(http.RequestCount(kListUrl), 3u);
}

TEST_F(WebviewTest, CaptionsFollowTheSystemLanguage) {
  using L = engine::SystemLanguage;
  struct Case {
    L language;
    const char* title;
    const char* close;
  };
  // Plain Chinese gets the simplified captions, and a language without its own texts, such as
  // Korean, falls back to English.
  for (const Case& c : {Case{L::ChineseSimplified, "游戏推荐", "关闭"}, Case{L::Chinese, "游戏推荐", "关闭"},
                        Case{L::ChineseTraditional, "遊戲推荐", "關閉"}, Case{L::Japanese, "おすすめ人気ゲーム", "閉じる"},
                        Case{L::English, "Recommended\nGames", "Close"}, Case{L::Korean, "Recommended\nGames", "Close"}}) {
    SCOPED_TRACE(c.title);
    world.App().systemLanguage = c.language;
    Show();
    // The captions are in place when Show returns: no frame has run yet.
    EXPECT_EQ(TextField("TitleText")->GetText(), c.title);
    EXPECT_EQ(TextField("CloseButtonText")->GetText(), c.close);
    world.Engine().FindObject("SHWebviewInformation")->Destroy();
    world.RunFrames(1);
  }
}

TEST_F(WebviewTest, TheListAddressNamesPlatformPackageVersionAndChannel) {
  Show(engine::RuntimePlatform::IPhonePlayer);
  Show(engine::RuntimePlatform::Editor);
  ASSERT_EQ(http.Requests().size(), 2u);
  EXPECT_EQ(http.Requests()[0].url, "https://ads.test/ads/?p=ios&b=com.pkg&f=json&v=2&c=ch1");
  // The editor has no platform name of its own in the address and asks as Android.
  EXPECT_EQ(http.Requests()[1].url, kListUrl);
  EXPECT_EQ(http.Requests()[0].totalTimeoutSeconds, 2.0);
}

TEST_F(WebviewTest, TheLocalSwitchTurnsThePanelOff) {
  java.assets["tidal_game_ad.json"] = R"({"IsShowable": false})";
  Show();
  // A panel that is switched off still runs the close callback, so a game waiting for it can go
  // on.
  EXPECT_EQ(closes, 1);  // at once, inside the call
  EXPECT_TRUE(http.Requests().empty());
  EXPECT_EQ(world.Engine().FindObject("SHWebviewInformation"), nullptr);

  // A broken switch file never hides the panel.
  for (const char* text : {"", "{oops", R"({"IsShowable": "no"})", "null", R"({"isshowable": true})"}) {
    SCOPED_TRACE(text);
    java.assets["tidal_game_ad.json"] = text;
    Show();
  }
  EXPECT_EQ(closes, 1);
  // All five texts led to a request: empty, malformed, a string where a boolean belongs, null, and
  // a member name in lower case.
  EXPECT_EQ(http.RequestCount(kListUrl), 5u);
}

TEST_F(WebviewTest, WithoutNetworkThePanelClosesUnseen) {
  world.App().reachability = engine::NetworkReachability::NotReachable;
  Show();
  // The callback has run although no frame has passed: a missing network is noticed inside Show,
  // before a request is made.
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(http.Requests().empty());
  EXPECT_TRUE(world.LogLines().Contains(engine::LogLevel::Error, std::string("Application NetworkReachability.NotReachable ") +
                                                                     kListUrl + " skip loading"));
  EXPECT_EQ(Panel(), nullptr);
  // The holder stays for the rest of the run.
  EXPECT_NE(world.Engine().FindObject("SHWebviewInformation"), nullptr);
}

TEST_F(WebviewTest, AnUnusableListClosesThePanelOnce) {
  // Five ways to have no list: a timeout, an array, an empty list, broken JSON and items of the
  // wrong type. They all end in the same log line and one close.
  for (const auto& response :
       {FakeHttpClient::Failure(HttpOutcome::ConnectionTimedOut), FakeHttpClient::Ok("[]"),
        FakeHttpClient::Ok(R"({"Items":[]})"), FakeHttpClient::Ok("{broken}"), FakeHttpClient::Ok(R"({"Items":7})")}) {
    SCOPED_TRACE(response.body);
    closes = 0;
    world.LogLines().Clear();
    http.Respond(kListUrl, response);
    Show();
    // The request has been sent but not answered, so the panel is still open here.
    EXPECT_EQ(closes, 0);
    world.RunFrames(1);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(world.Logged(std::string("Url is not reachable ") + kListUrl + " skip loading"));
    EXPECT_EQ(Panel(), nullptr);
    // More frames give a leftover countdown or a second callback the chance to close again.
    world.RunFrames(10);
    EXPECT_EQ(closes, 1);
  }
}

TEST_F(WebviewTest, AnUnsuccessfulStatusLeavesTheInvisiblePanelInPlace) {
  // For such a status the client runs neither callback, so the panel is told neither to show the
  // list nor to close.
  http.Respond(kListUrl, FakeHttpClient::Status(404));
  Show();
  // Longer than the six-second countdown, which shows that it has not started without a list.
  world.Advance(10);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_FALSE(Panel()->IsClosable());
  // The button is ignored until the panel is closable, so this click must leave it open.
  Panel()->OnCloseButton_Clicked();
  EXPECT_NE(Panel(), nullptr);
  EXPECT_EQ(closes, 0);
}

TEST_F(WebviewTest, PicturesArriveAsButtonsInListOrder) {
  ShowThreeGames();
  SimpleWebview* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetUrl(), kListUrl);
  const auto& buttons = panel->ViewButtons();
  ASSERT_EQ(buttons.size(), 3u);
  std::vector<std::string> names;
  for (const auto& b : buttons) names.push_back(b->Owner().Name());
  EXPECT_THAT(names, ::testing::ElementsAre("[WebBtn]https://a.test", "[WebBtn]https://b.test",
                                            "[WebBtn]market://details?id=c"));
  EXPECT_TRUE(buttons[0]->Owner().ActiveSelf());
  // The button whose picture failed keeps its place in the list but stays inactive. The others
  // therefore keep their order, whichever downloads succeed.
  EXPECT_FALSE(buttons[1]->Owner().ActiveSelf());
  EXPECT_TRUE(buttons[2]->Owner().ActiveSelf());
  // Pictures are scaled to a width of 800 with their proportions kept: 40 by 30 grows twentyfold
  // to 800 by 600, and 160 by 90 fivefold to 800 by 450.
  EXPECT_EQ(buttons[0]->Picture()->Size(), (engine::Vector2{800, 600}));
  EXPECT_EQ(buttons[2]->Picture()->Size(), (engine::Vector2{800, 450}));
  EXPECT_EQ(buttons[2]->Link(), "market://details?id=c");
  // The name was set from the list, but the link is set together with the picture, so it is still
  // empty for the failed one.
  EXPECT_EQ(buttons[1]->Link(), "");
}

TEST_F(WebviewTest, TheCountdownClosesThePanelAfterSixSeconds) {
  ShowThreeGames();
  SimpleWebview* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // The pictures are there, but the panel accepts neither a close nor a click on a game yet.
  EXPECT_FALSE(panel->IsClosable());
  EXPECT_FALSE(panel->ViewButtons()[0]->Clickable());
  panel->OnCloseButton_Clicked();  // not yet closable
  EXPECT_EQ(closes, 0);

  world.Advance(0.25);
  EXPECT_TRUE(panel->IsClosable());
  EXPECT_TRUE(panel->ViewButtons()[0]->Clickable());
  EXPECT_EQ(TextField("CountDownText")->GetText(), "5");
  std::vector<std::string> shown;
  for (int second = 0; second < 5; ++second) {
    world.Advance(1.0);
    shown.push_back(TextField("CountDownText")->GetText());
  }
  // The text goes from 5 down to 0 in five seconds, and the 0 stays for one more before the panel
  // closes. That makes six seconds in all.
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
  EXPECT_EQ(closes, 0);
  world.Advance(1.0);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Panel(), nullptr);
}

TEST_F(WebviewTest, TheCloseButtonClosesOnceAndTheCountdownDoesNotCloseAgain) {
  ShowThreeGames();
  // Far enough in for the panel to be closable, and well before the countdown would close it by
  // itself.
  world.Advance(2.0);
  auto* closeButton = dynamic_cast<engine::Button*>(engine::GetFieldTarget(*Panel(), "CloseButton"));
  ASSERT_NE(closeButton, nullptr);
  closeButton->Click();
  // The second click comes before the next frame and meets a panel that is already closing, so it
  // must not run the callback again.
  closeButton->Click();
  world.RunFrames(1);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(Panel(), nullptr);
  // Runs past the end of the countdown, which must have stopped with the panel.
  world.Advance(10.0);
  EXPECT_EQ(closes, 1);
}

TEST_F(WebviewTest, TheCanvasFadesInOnceTheListArrives) {
  http.Respond(kListUrl, FakeHttpClient::Status(404));
  Show();
  auto* canvas = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*Panel(), "WebviewCanvas"));
  ASSERT_NE(canvas, nullptr);
  world.Advance(1.0);
  // Without a list the canvas is still fully transparent after a second.
  EXPECT_EQ(canvas->GetComponent<engine::CanvasGroup>()->Alpha(), 0.0f);

  // The first panel has to be gone before the second is shown, because Panel returns whichever one
  // it finds.
  world.Engine().FindObject("SHWebviewInformation")->Destroy();
  world.RunFrames(1);
  ShowThreeGames();
  canvas = dynamic_cast<engine::SceneObject*>(engine::GetFieldTarget(*Panel(), "WebviewCanvas"));
  world.Advance(1.0);
  EXPECT_EQ(canvas->GetComponent<engine::CanvasGroup>()->Alpha(), 1.0f);
}

// A button alone, with its picture and link set, as the panel leaves it once the list is shown.
class ViewButtonTest : public WebviewTest {
 protected:
  GViewButton* Button(const std::string& link, bool clickable = true) {
    // Created straight from the template, without a panel around it, so the click rules are tested
    // without a list or a countdown.
    engine::SceneObject* copy = world.Resources().Instantiate(world.Resources().Load(GViewButton::kTemplatePath));
    auto* button = copy->GetComponent<GViewButton>();
    button->SetWebData(std::make_shared<engine::Texture>(8, 8), link);
    button->SetClickable(clickable);
    world.Advance(1.0);  // well clear of the start of game time
    return button;
  }
};

TEST_F(ViewButtonTest, ClicksWithinHalfASecondOpenTheLinkOnce) {
  // In the editor a link goes to the URL opener, which records it. On the device it goes to the
  // Java payment class instead.
  world.App().platform = engine::RuntimePlatform::Editor;
  GViewButton* button = Button("https://game.test");
  engine::Tap(button->Owner());
  // 0.3 seconds is inside the half-second limit, so the second tap is dropped. The third comes
  // about 0.8 seconds after the first and opens the link again.
  world.Advance(0.3);
  engine::Tap(button->Owner());
  world.RunFrames(1);
  EXPECT_EQ(opener.Urls(), (std::vector<std::string>{"https://game.test"}));
  world.Advance(0.5);
  engine::Tap(button->Owner());
  world.RunFrames(1);
  EXPECT_EQ(opener.Urls().size(), 2u);
}

TEST_F(ViewButtonTest, OnlyKnownSchemesAreOpened) {
  world.App().platform = engine::RuntimePlatform::Editor;
  struct Case {
    const char* link;
    bool opens;
  };
  // Schemes are compared without regard to case, and the text is not trimmed, so a leading space
  // makes a web address unknown.
  for (const Case& c : {Case{"http://a.test", true}, Case{"HTTPS://A.TEST", true}, Case{"MARKET://details?id=x", true},
                        Case{"itms-apps://app/1", true}, Case{"itms://app/1", true}, Case{"weixin://dl/x", true},
                        Case{"ftp://a.test", false}, Case{"javascript:alert(1)", false}, Case{"file:///etc", false},
                        Case{" https://a.test", false}}) {
    SCOPED_TRACE(c.link);
    opener.Clear();
    // A new button is made for the row, and a second passes before the click, so the half-second
    // limit cannot swallow it.
    Button(c.link)->OnPointerClick();
    EXPECT_EQ(opener.Urls().size(), c.opens ? 1u : 0u);
  }
}

TEST_F(ViewButtonTest, AnEmptyLinkOrAButtonNotYetClickableIsOnlyLogged) {
  world.App().platform = engine::RuntimePlatform::Editor;
  Button("")->OnPointerClick();
  Button("https://a.test", false)->OnPointerClick();
  // A refused click still leaves its link and state in the log, which is the trace to look for
  // when a button seems dead.
  EXPECT_TRUE(world.Logged("Open http Url OnPointerClick, args:pUrl->, IsClickable->True"));
  EXPECT_TRUE(world.Logged("Open http Url OnPointerClick, args:pUrl->https://a.test, IsClickable->False"));
  EXPECT_TRUE(opener.Urls().empty());
}

TEST_F(ViewButtonTest, OnTheDeviceThePaymentLibraryOpensTheLink) {
  // The platform stays at the world's default here, and the link must arrive at the Java side
  // unchanged, not at the URL opener.
  Button("market://details?id=x")->OnPointerClick();
  EXPECT_EQ(java.opened, (std::vector<std::string>{"market://details?id=x"}));
  EXPECT_TRUE(opener.Urls().empty());

  java.paymentFails = true;
  Button("https://a.test")->OnPointerClick();
  // The Java exception is caught inside the click and logged with its message, so it does not
  // reach the caller.
  EXPECT_TRUE(world.Logged("[SimpleWebview] openHPLink: call method error."));
  EXPECT_TRUE(world.LogLines().Contains(engine::LogLevel::Error, "no store"));
}

TEST(TidalAdMsgParserTest, JsonIsReadOnlyWhenItLooksLikeAnObject) {
  EXPECT_TRUE(TidalAdMsgParser::ParseJson("").Items.empty());
  // Text that does not look like an object gives a default record and no error, so the caller sees
  // an empty list.
  EXPECT_EQ(TidalAdMsgParser::ParseJson("[1]").Layout, "layout_normal");
  EXPECT_EQ(TidalAdMsgParser::ParseJson(R"({"Items":[{"Link":"l","Image":"i"}]})").Items.size(), 1u);
  // Text in braces is really parsed, and a malformed one throws, so callers have to be ready for
  // the exception.
  EXPECT_THROW(TidalAdMsgParser::ParseJson("{nope}"), std::invalid_argument);
}

TEST_F(WebviewTest, HtmlAnchorsBecomeItemsOnThePublishersSite) {
  struct Case {
    std::string page;
    std::vector<std::pair<std::string, std::string>> items;
  };
  // The link is kept as written, while the picture address gets the webSite setting in front,
  // which is why this test needs the fixture. A match requires a quote directly followed by ">",
  // so p3.png, with a space and a slash after its quote, gives no item. In the p5 row the search
  // runs on and takes the alt text along. An anchor without its closing tag, as in the l6 row,
  // gives nothing.
  const std::vector<Case> cases = {
      {R"(<a href="https://g1.test" class="x"><img src="img/1.png"></a>)", {{"https://g1.test", "https://site.test/img/1.png"}}},
      // Line breaks inside an anchor are removed first.
      {"<a href=\"l1\">\r\n<img src=\"p1.png\">\n</a><p>x</p><a href=\"l2\"><img src=\"p2.png\"></a>",
       {{"l1", "https://site.test/p1.png"}, {"l2", "https://site.test/p2.png"}}},
      // Without a link or a picture the anchor is skipped.
      {R"(<a name="top">top</a><a href="l3"><img src="p3.png" /></a><a href="l4"><img src="p4.png"></a>)",
       {{"l4", "https://site.test/p4.png"}}},
      // The picture runs up to the first quote followed by ">".
      {R"(<a href="l5"><img src="p5.png" alt="five"></a>)", {{"l5", "https://site.test/p5.png\" alt=\"five"}}},
      {R"(<a href="l6"><img src="p6.png">)", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const WebAdInfo info = TidalAdMsgParser::ParseHtml(c.page);
    std::vector<std::pair<std::string, std::string>> got;
    for (const AdItem& item : info.Items) got.emplace_back(item.Link, item.Image);
    EXPECT_EQ(got, c.items);
  }
  // Long pages are read without deep recursion.
  std::string page;
  for (int i = 0; i < 2000; ++i) page += R"(<a href="l"><img src="p.png"></a>)";
  // An anchor that is opened and not finished, with 100,000 characters after it, must neither add
  // an item nor spoil the 2,000 before it.
  page += "<a " + std::string(100000, 'x');
  EXPECT_EQ(TidalAdMsgParser::ParseHtml(page).Items.size(), 2000u);
}

}  // namespace
}  // namespace com::lumora::stagehand::webview
