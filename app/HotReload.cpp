/*
 * Watches the files the running story was read from and has the story read them again after an
 * edit. A repeating timer calls Poll, which takes stamps of the files through Look and compares
 * them with those of the previous poll and those last loaded. It then reloads the sheet, the
 * scenario or both, and Report passes each outcome with the story's place to the view.
 * DescribeReload turns such a report into text lines.
 */
#include "app/HotReload.h"

#include <system_error>

#include <fmt/format.h>

#include "app/ContentCheck.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string Join(const std::vector<std::string>& files) {
  std::string out;
  for (const auto& f : files) out += (out.empty() ? "" : ", ") + f;
  return out;
}

std::string Plural(size_t n, const char* what) { return fmt::format("{} {}{}", n, what, n == 1 ? "" : "s"); }

}  // namespace

// Waiting and applied reports give one line; a refused one gives a headline and a line for each
// new error. One scenario file a.txt with two new errors starts with "(not reloaded: a.txt has 2
// new errors; the old scenario stays in use)".
std::vector<std::string> DescribeReload(const HotReloadReport& report, const fs::path& content) {
  const bool sheet = report.part == HotReloadReport::Part::Sheet;
  const std::string what = !report.files.empty() ? Join(report.files)
                           : sheet               ? std::string("the sheet")
                                                 : std::string("the scenario over the new sheet");
  std::vector<std::string> lines;
  if (report.waiting) {
    lines.push_back("(" + what + " saved; read again once the story goes on from the row that holds it)");
    return lines;
  }
  if (report.result.applied) {
    // What the new files still hold wrong reached the log as they loaded.
    std::string line = "(reloaded " + what;
    if (!report.position.empty()) line += "; the story goes on at " + report.position;
    lines.push_back(line + ")");
    return lines;
  }
  lines.push_back(fmt::format("(not reloaded: {} {} {}; the old {} stays in use)", what,
                              report.files.size() > 1 ? "have" : "has", Plural(report.result.newErrors.size(), "new error"),
                              sheet ? "sheet" : "scenario"));
  // Taken by value, because the file name is shortened in the copy while the report stays as it
  // is.
  for (engine::Diagnostic d : report.result.newErrors) {
    d.file = ContentRelativeName(d.file, content);
    lines.push_back("  " + engine::FormatDiagnostic(d));
  }
  return lines;
}

HotReload::HotReload(engine::Engine& engine, HotReloadView& view) : engine_(engine), view_(view) {
  engine_.AddRepeatingTimer(scope_, kPollSeconds, [this] { Poll(); }, engine::TimeKind::Unscaled);
}

HotReload::Stamps HotReload::Look(const story::AdvEngineComponent& story) {
  // Four times a second: a refused link in the folder was reported when the story loaded.
  const engine::MuteLog quiet;
  Stamps stamps;
  const engine::ContentRoot content(story.ContentFolder());
  for (const auto& file : story.SourceFiles()) {
    // The entry is made before the file is looked at, so a missing file still has a stamp, with
    // exists false, and its removal shows up as a change.
    Stamp& stamp = stamps[file];
    const auto path = content.Resolve(file);
    std::error_code ec;
    if (!path || !fs::is_regular_file(*path, ec)) continue;
    stamp.time = fs::last_write_time(*path, ec);
    stamp.size = fs::file_size(*path, ec);
    stamp.exists = !ec;
  }
  return stamps;
}

void HotReload::Poll() {
  story::AdvEngineComponent* story = engine_.FindComponentOfType<story::AdvEngineComponent>();
  if (!story || story->IsLoadingBootData()) {
    // A story still to come reads the files as they will be then.
    story_.Reset();
    return;
  }
  const Stamps now = Look(*story);
  // On the first sight of a story its files as they are now become the baseline, and nothing is
  // reloaded.
  if (story_ != story) {
    story_ = engine::Handle<story::AdvEngineComponent>(story);
    loaded_ = settled_ = now;
    return;
  }
  // A change must look the same on two polls in a row. If poll 5 is the first to see a save, it
  // only notes the new stamps; poll 6 finds them unchanged and reloads.
  const bool settled = now == settled_;
  settled_ = now;
  if (!settled || now == loaded_) return;

  std::vector<std::string> sheet;
  std::vector<std::string> scenario;
  const auto note = [&](const std::string& file) {
    (file.starts_with("params/") ? sheet : scenario).push_back(file);
  };
  for (const auto& [file, stamp] : now)
    if (auto was = loaded_.find(file); was == loaded_.end() || !(was->second == stamp)) note(file);
  // A file that has left the story's own list has no entry in now, so the loop above cannot notice
  // it.
  for (const auto& [file, stamp] : loaded_)
    if (!now.contains(file)) note(file);
  if (story->Player().IsHeldByCommand()) {
    // The row would run again and open its dialog a second time over the first.
    if (!toldWaiting_) {
      HotReloadReport report;
      report.files = sheet;
      report.files.insert(report.files.end(), scenario.begin(), scenario.end());
      report.waiting = true;
      view_.ShowReload(report);
      toldWaiting_ = true;
    }
    // loaded_ keeps its old stamps, so later polls find the same difference and reload once the
    // command lets go.
    return;
  }
  toldWaiting_ = false;
  // Set before the outcome is known: refused files are not tried again until one of them changes
  // once more.
  loaded_ = now;

  if (!sheet.empty()) {
    story::ContentReload result = story->ReloadSheet();
    if (!result.applied) {
      Report(HotReloadReport::Part::Sheet, std::move(sheet), std::move(result), *story);
    } else {
      // The rows are checked against the new sheet; they need no line of their own unless they
      // changed too or are refused over it.
      story::ContentReload rows = story->ReloadScenarioFiles();
      // Sent only after the rows are reloaded too, so the position it gives is the one after both
      // steps.
      Report(HotReloadReport::Part::Sheet, std::move(sheet), std::move(result), *story);
      if (!rows.applied || !scenario.empty())
        Report(HotReloadReport::Part::Scenario, std::move(scenario), std::move(rows), *story);
      return;
    }
  }
  // Reached when the sheet is unchanged or was refused, so edited rows are still read in that
  // case.
  if (!scenario.empty()) Report(HotReloadReport::Part::Scenario, std::move(scenario), story->ReloadScenarioFiles(), *story);
}

void HotReload::Report(HotReloadReport::Part part, std::vector<std::string> files, story::ContentReload result,
                       const story::AdvEngineComponent& story) {
  HotReloadReport report;
  report.part = part;
  report.files = std::move(files);
  report.result = std::move(result);
  if (story.Player().IsPlaying()) {
    // Rows without a label count from one: offset 4 reads "row 5", while offset 3 under the label
    // Events reads "*Events + 3".
    const story::Position at = story.Player().CurrentPosition();
    report.position = at.label.empty() ? fmt::format("row {}", at.offset + 1) : fmt::format("*{} + {}", at.label, at.offset);
  }
  view_.ShowReload(report);
}

}  // namespace app
