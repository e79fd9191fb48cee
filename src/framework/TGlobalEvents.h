#pragma once
// Application-wide event ids of the hub.
#include <cstdint>
#include <string_view>

namespace com::lumora::stagehand {

enum class TGlobalEvents : int32_t {
  PAUSE_GAME = 1000,
  LIVE_GAME = 1001,
  APP_ISBACKGROUND = 1002,
  APP_ISFOCUS = 1003,
  UI_LOCALIZE = 1004,
  RECORD_PURCHASE_REQUEST = 6000,
  RECORD_PURCHASE_PURCHASE_SUCCESS = 6001,
  RECORD_PURCHASE_PURCHASE_FAIL = 6002,
  RECORD_PURCHASE_PURCHASE_SUCCESSONLY = 6003,
};

// The member name the hub writes in its warnings; empty for a value that names no member.
constexpr std::string_view EventIdName(TGlobalEvents id) {
  switch (id) {
    case TGlobalEvents::PAUSE_GAME: return "PAUSE_GAME";
    case TGlobalEvents::LIVE_GAME: return "LIVE_GAME";
    case TGlobalEvents::APP_ISBACKGROUND: return "APP_ISBACKGROUND";
    case TGlobalEvents::APP_ISFOCUS: return "APP_ISFOCUS";
    case TGlobalEvents::UI_LOCALIZE: return "UI_LOCALIZE";
    case TGlobalEvents::RECORD_PURCHASE_REQUEST: return "RECORD_PURCHASE_REQUEST";
    case TGlobalEvents::RECORD_PURCHASE_PURCHASE_SUCCESS: return "RECORD_PURCHASE_PURCHASE_SUCCESS";
    case TGlobalEvents::RECORD_PURCHASE_PURCHASE_FAIL: return "RECORD_PURCHASE_PURCHASE_FAIL";
    case TGlobalEvents::RECORD_PURCHASE_PURCHASE_SUCCESSONLY: return "RECORD_PURCHASE_PURCHASE_SUCCESSONLY";
  }
  return {};
}

}  // namespace com::lumora::stagehand
