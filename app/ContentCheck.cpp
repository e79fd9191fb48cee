/*
 * Starts a headless game on the given content, steps it until the story has loaded, and gathers
 * the problems the story noted. Missing catalogue pictures are added while the game's resources
 * are still there. After shutdown the file names are made relative to the content folder, repeats
 * are dropped, and the rest is sorted and printed. What the game writes goes to a scratch folder
 * that lives as long as the host.
 */
#include "app/ContentCheck.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <tuple>

#include <fmt/format.h>

#include "app/Host.h"
#include "characters/CatalogueItem.h"
#include "engine/Diagnostic.h"
#include "engine/Resources.h"
#include "story/AdvEngineComponent.h"
#include "story/ParameterSheet.h"
#include "story/ParameterTable.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Loading runs one scenario file per frame; far more frames than any content needs.
constexpr int kMaxBootFrames = 60 * 60;

// Adds a plain "s" except for one: "0 errors", "1 error", "2 errors".
std::string Count(size_t n, const char* what) { return fmt::format("{} {}{}", n, what, n == 1 ? "" : "s"); }

// Where the check's game keeps what it writes: never the player's data directory.
class ScratchDirectory {
 public:
  // The process id keeps checks running side by side apart. Ids are reused, so a folder left by an
  // earlier process with the same id is emptied first.
  ScratchDirectory() {
    path_ = fs::temp_directory_path() / fmt::format("starnotes-check-{}", ::getpid());
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::create_directories(path_, ec);
  }
  // The error_code overload matters here: an exception leaving a destructor would end the program.
  ~ScratchDirectory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A catalogue entry whose picture is missing would open onto an empty detail screen.
void CheckCataloguePictures(const story::ParameterStore& params, engine::Resources& resources,
                            engine::Diagnostics& out) {
  for (const Scripts::UI::CataloguePictures& pictures : {Scripts::UI::kCostumePictures, Scripts::UI::kDatabasePictures}) {
    const std::string key = std::string(pictures.table) + "{}";
    if (!params.IsDefined(key)) continue;
    for (const story::ParameterRow& row : *params.GetTable(key)) {
      const std::string path = pictures.PathOf(row);
      if (resources.HasImage(path)) continue;
      // Carries the table's file and the row's line, so it sorts in among the story's own
      // problems.
      out.push_back(engine::Diagnostic::Error(
          story::ParameterSheet::TableFile(pictures.table), row.Line(),
          fmt::format("no picture for the row '{}' at {} (.png or .jpg in the content folder)", row.Key(), path)));
    }
  }
}

}  // namespace

// With content "/c", "/c/params/Params.tsv" becomes "params/Params.tsv". A bare "a.tsv" gets the
// scenario folder in front. Empty names, other relative names and absolute paths outside the
// content come back unchanged.
std::string ContentRelativeName(const std::string& file, const fs::path& content) {
  if (file.empty()) return file;
  const fs::path path(file);
  if (path.is_absolute()) {
    std::error_code ec;
    const fs::path relative = fs::relative(path, content, ec);
    // A relative path that begins with ".." leads out of the content folder, so the full path is
    // kept.
    if (!ec && !relative.empty() && *relative.begin() != "..") return relative.generic_string();
    return file;
  }
  if (!path.has_parent_path() && path.extension() == ".tsv") {
    return (fs::path(story::AdvEngineComponent::kScenarioFolder) / path).generic_string();
  }
  return file;
}

int RunContentCheck(const fs::path& content, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(content, ec)) {
    err << "starnotes check: cannot read the content folder '" << content.string() << "'\n";
    return 2;
  }
  // A folder can exist and still refuse to be listed; opening an iterator finds that out before
  // the game starts.
  fs::directory_iterator probe(content, ec);
  if (ec) {
    err << "starnotes check: cannot read the content folder '" << content.string() << "': " << ec.message() << "\n";
    return 2;
  }

  // Declared outside the block because it is filled from the story but used after the host is
  // gone.
  engine::Diagnostics diagnostics;
  {
    // Declared before the host and so destroyed after it: the folder is still there while the host
    // shuts down, and it is removed on the early return too.
    const ScratchDirectory data;
    HostOptions options;
    options.content = content;
    options.data = data.Path();
    options.time = TimeSource::Virtual;
    Host host(options);
    host.Start();
    story::AdvEngineComponent* story = nullptr;
    for (int frame = 0; frame < kMaxBootFrames; ++frame) {
      // Looked up again each frame, since the story component may not exist until the host has
      // stepped.
      story = story::AdvEngineComponent::Find();
      if (story && !story->IsLoadingBootData()) break;
      host.Step();
    }
    if (!story || story->IsLoadingBootData()) {
      err << "starnotes check: the story did not finish loading\n";
      return 2;
    }
    diagnostics = story->ContentDiagnostics();
    if (engine::Resources* resources = engine::Resources::Of(story->GetEngine()))
      CheckCataloguePictures(story->Params(), *resources, diagnostics);
    host.Shutdown();
  }

  // Names are made relative before the comparison, so one problem reported under both a full and a
  // short file name counts once.
  engine::Diagnostics reported;  // each problem once
  for (engine::Diagnostic& d : diagnostics) {
    d.file = ContentRelativeName(d.file, content);
    if (std::find(reported.begin(), reported.end(), d) == reported.end()) reported.push_back(std::move(d));
  }
  // In file and line order, as a writer goes through them; the order within a line stays.
  std::stable_sort(reported.begin(), reported.end(), [](const engine::Diagnostic& a, const engine::Diagnostic& b) {
    return std::tie(a.file, a.line) < std::tie(b.file, b.line);
  });
  for (const auto& d : reported) out << engine::FormatDiagnostic(d) << "\n";
  const size_t errors = engine::CountErrors(reported);
  out << Count(errors, "error") << ", " << Count(reported.size() - errors, "warning") << "\n";
  // Warnings alone leave the result at 0.
  return errors > 0 ? 1 : 0;
}

}  // namespace app
