// The cross-promotion messages: the endpoint's JSON list and the HTML page of linked games.
#include <stdexcept>

#include "ads/TidalAdMsgParser.h"
#include "ads/WebAdInfo.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string_view text = fuzz::AsText(data, size);
  using com::lumora::stagehand::webview::TidalAdMsgParser;
  try {
    (void)TidalAdMsgParser::ParseJson(text);
  } catch (const std::invalid_argument&) {
    // the documented refusal of a record that does not read
  }
  (void)TidalAdMsgParser::ParseHtml(text);
  return 0;
}
