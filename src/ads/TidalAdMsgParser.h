#pragma once
// Turns the endpoint's answer (or, offered for pages that list games as links, an HTML page) into
// the list of recommended games.
#include <string>
#include <string_view>

#include "ads/WebAdInfo.h"

namespace com::lumora::stagehand::webview {

class TidalAdMsgParser {
 public:
  TidalAdMsgParser() = delete;

  // An anchor, its link attribute and its picture. Each is literal text with lazy "any text"
  // groups, which is all the matcher below understands.
  static constexpr std::string_view partten = "<a (?<link>.*?)>(?<imgur>.*?)</a>";
  static constexpr std::string_view parttenLink = "href=\"(?<link>.*?)\"";
  static constexpr std::string_view parttenImgur = "src=\"(?<imgur>.*?)\">";

  // A text starting with "{" is read as the record (throws std::invalid_argument with the reason
  // when it does not read); any other text gives an empty record.
  static WebAdInfo ParseJson(std::string_view text);
  // Every anchor with both a link and a picture becomes an entry; picture paths are taken
  // relative to the publisher's web site.
  static WebAdInfo ParseHtml(std::string_view text);
};

}  // namespace com::lumora::stagehand::webview
