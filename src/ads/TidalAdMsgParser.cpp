#include "ads/TidalAdMsgParser.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "ads/TidalAdAdc.h"

namespace com::lumora::stagehand::webview {

namespace {

// Matches patterns made of literal text and lazy groups "(?<name>.*?)". Literal-then-lazy-group
// patterns need no backtracking: taking each group up to the first occurrence of the literal that
// follows it finds the same match as a backtracking engine, in linear time and without the deep
// recursion that standard regex engines hit on long pages.
class LazyPattern {
 public:
  explicit LazyPattern(std::string_view pattern) {
    constexpr std::string_view open = "(?<";
    constexpr std::string_view close = ">.*?)";
    std::string literal;
    size_t i = 0;
    while (i < pattern.size()) {
      if (pattern.substr(i).starts_with(open)) {
        const size_t nameEnd = pattern.find(close, i + open.size());
        if (nameEnd == std::string_view::npos) throw std::logic_error("unsupported pattern");
        literals_.push_back(std::move(literal));
        literal.clear();
        names_.emplace_back(pattern.substr(i + open.size(), nameEnd - i - open.size()));
        i = nameEnd + close.size();
      } else {
        literal += pattern[i++];
      }
    }
    literals_.push_back(std::move(literal));
    // A group at the very end would need its own rule (it matches nothing lazily).
    if (literals_.back().empty() && !names_.empty()) throw std::logic_error("unsupported pattern");
  }

  struct Match {
    size_t end = 0;
    std::map<std::string, std::string, std::less<>> groups;
  };

  // The first match at or after `from`.
  std::optional<Match> Search(std::string_view text, size_t from) const {
    size_t pos = text.find(literals_[0], from);
    if (pos == std::string_view::npos) return std::nullopt;
    pos += literals_[0].size();
    Match match;
    for (size_t g = 0; g < names_.size(); ++g) {
      const std::string& next = literals_[g + 1];
      const size_t at = text.find(next, pos);
      // A later start cannot do better: every literal it needs lies further on.
      if (at == std::string_view::npos) return std::nullopt;
      match.groups[names_[g]] = std::string(text.substr(pos, at - pos));
      pos = at + next.size();
    }
    match.end = pos;
    return match;
  }

  // The group of the first match, or the empty text.
  std::string First(std::string_view text, std::string_view group) const {
    auto match = Search(text, 0);
    if (!match) return {};
    auto it = match->groups.find(group);
    return it == match->groups.end() ? std::string() : it->second;
  }

 private:
  std::vector<std::string> literals_;  // one more than there are groups
  std::vector<std::string> names_;
};

}  // namespace

WebAdInfo TidalAdMsgParser::ParseJson(std::string_view text) {
  if (!text.starts_with('{')) return WebAdInfo{};
  std::string why;
  std::optional<WebAdInfo> info = WebAdInfo::FromJson(text, &why);
  if (!info) throw std::invalid_argument(why);
  return *info;
}

WebAdInfo TidalAdMsgParser::ParseHtml(std::string_view text) {
  static const LazyPattern anchor(partten);
  static const LazyPattern link(parttenLink);
  static const LazyPattern picture(parttenImgur);

  std::string page;
  page.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') page += c;

  WebAdInfo info;
  std::optional<std::string> site;
  size_t from = 0;
  while (auto match = anchor.Search(page, from)) {
    // An empty match cannot happen: the anchor pattern has literal text of its own.
    from = match->end;
    const std::string href = link.First(match->groups["link"], "link");
    const std::string imgur = picture.First(match->groups["imgur"], "imgur");
    if (href.empty() || imgur.empty()) continue;
    if (!site) site = TidalAdAdc::WebSiteBase();
    info.Items.push_back(AdItem{href, *site + imgur});
  }
  return info;
}

}  // namespace com::lumora::stagehand::webview
