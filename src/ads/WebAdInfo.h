#pragma once
// The answer of the publisher's advert endpoint: the remote advert configuration and the list of
// recommended games share one record.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/TidalAdAdc.h"

namespace com::lumora::stagehand::webview {

struct WebAdInfo {
  std::vector<AdItem> Items;
  std::string Layout = "layout_normal";
  // A decimal integer as text; the reader decides what a malformed one means.
  std::string cfg_show_rate = "0";

  // Members matched ignoring letter case, all optional; a leading byte-order mark is skipped.
  // Nothing (with the reason in *error when given) unless the text is a JSON object whose known
  // members have the right types.
  static std::optional<WebAdInfo> FromJson(std::string_view text, std::string* error = nullptr);
};

}  // namespace com::lumora::stagehand::webview
