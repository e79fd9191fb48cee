#pragma once
// Test doubles for the advert and notification services: a rewarded-video provider whose outcome
// a test scripts, and a record of scheduled notifications.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/StagehandAdPCStub.h"
#include "engine/Engine.h"
#include "engine/Notifications.h"

namespace scenario_test {

// Serves every advert kind; a video ends as scripted, answered in phase 1 of the next frame as a
// network would.
class ScriptedAdProvider : public com::lumora::stagehand::plugin::StagehandAdPCStub {
  SN_COMPONENT(ScriptedAdProvider)
 public:
  enum class Video { Watched, Failed, Unavailable };

  bool IsVideoAdAvaliable() override { return next != Video::Unavailable; }
  using AdAction = com::lumora::stagehand::AdAction;

  void ShowRewardAd(AdAction success, AdAction fail) override {
    ++videosShown;
    const bool watched = next == Video::Watched;
    GetEngine().Post(Scope(), [watched, success = std::move(success), fail = std::move(fail)] {
      if (watched && success) success();
      if (!watched && fail) fail();
    });
  }
  void ShowInterstitial(AdAction, AdAction) override { ++interstitialsShown; }

  Video next = Video::Watched;
  int videosShown = 0;
  int interstitialsShown = 0;
};

// Every schedule and cancel, one line each.
class NotificationRecord : public engine::INotifications {
 public:
  void Schedule(int id, std::string_view, std::string_view, double delaySeconds) override {
    calls.push_back(fmt::format("schedule {} {}", id, delaySeconds));
  }
  void Cancel(int id) override { calls.push_back(fmt::format("cancel {}", id)); }
  std::vector<std::string> calls;
};

}  // namespace scenario_test
