/*
 * Serves templates from a map and texts, configuration and images from the content folder, all by
 * path. File lookups go through the engine's ContentRoot, which decides whether a path may be
 * read; LoadSprite builds on LoadTexture, and both keep what they made in a cache. Instantiate
 * runs a template's build function through a TemplateBuilder on a fresh object. The asynchronous
 * loads are the synchronous ones run by Later in a later frame, so they share the same checks,
 * caches and log lines. A lookup that is refused or finds nothing gives an empty result.
 */
#include "engine/Resources.h"

#include <system_error>

#include "engine/Json.h"
#include "engine/ContentPaths.h"
#include "engine/Engine.h"
#include "engine/Fields.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The same refusals the content folder makes, for when no content folder is plugged in.
bool LexicallySafe(std::string_view path) {
  // Backslashes are refused outright because the loop below splits on '/' alone and would take
  // "..\x" for an ordinary name. An embedded NUL would cut the path short wherever it is handed on
  // as a C string.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  // Compares whole segments: "a/../b" is refused at its second segment, while "a..b" passes.
  // Setting end to the size for the last segment makes the next start larger than the size, which
  // ends the loop.
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// Posted from phase 1 itself the work could still run in this frame; it then waits one more.
void RunInLaterFrame(Engine* engine, const OwnerScope& owner, int64_t requestedFrame, std::function<void()> work) {
  // The owner is captured by reference and used again for each repost, so it must outlive the
  // waiting work; Later passes the engine's own scope.
  engine->Post(owner, [engine, &owner, requestedFrame, work = std::move(work)]() mutable {
    // Work requested in frame 10 and reached while the count is still 10 is posted again; at 11 or
    // later it runs.
    if (engine->Time().frameCount == requestedFrame) RunInLaterFrame(engine, owner, requestedFrame, std::move(work));
    else work();
  });
}

// Returns nullopt so that loaders with different optional types can log and leave in one
// statement.
std::nullopt_t Refused(std::string_view path) {
  Log::Warning("Resources", "refused path outside the content folder: " + std::string(path));
  return std::nullopt;
}

std::string LastSegment(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Templates

SceneObject& TemplateBuilder::Child(std::string_view path) {
  SceneObject* current = &root_;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    // Takes one segment per round. For "Panel/Title" with only Panel present, Panel is found and
    // Title is created under it.
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty segments are skipped, so "a//b" and "/a/b/" lead to the same object as "a/b".
    if (name.empty()) continue;
    SceneObject* next = current->Find(name);
    current = next ? next : &current->CreateChild(std::string(name));
  }
  return *current;
}

bool TemplateBuilder::Wire(Component& component, std::string_view field, std::string_view path) {
  // Looks up without creating, unlike Child, so the target has to be built before it is wired.
  SceneObject* target = path.empty() ? &root_ : root_.Find(path);
  if (!target) {
    Log::Error("Resources", "template " + root_.Name() + " has no object " + std::string(path) + " for " +
               std::string(component.TypeName()) + "." + std::string(field));
    return false;
  }
  return SetFieldTarget(component, field, target);
}

bool TemplateBuilder::Wire(Component& component, std::string_view field, Object* target) {
  return SetFieldTarget(component, field, target);
}

// The name is taken from path_, since the parameter has been moved from by then. This relies on
// path_ being declared before name_ in the class.
Template::Template(std::string path, std::function<void(TemplateBuilder&)> build)
    : path_(std::move(path)), name_(LastSegment(path_)), build_(std::move(build)) {}

Resources::Resources(Engine& engine) : engine_(engine) {}

Resources::~Resources() = default;

Resources* Resources::Of(Engine& engine) {
  Resources* r = engine.Services().resources;
  if (!r) Log::Error("Resources", "no resources are plugged into the engine");
  return r;
}

bool Resources::PathIsSafe(std::string_view path) const {
  // With a content folder plugged in its answer decides; the lexical check only stands in when
  // there is none.
  if (ContentRoot* content = engine_.Services().content) return content->Resolve(path).has_value();
  if (LexicallySafe(path)) return true;
  Refused(path);
  return false;
}

void Resources::RegisterTemplate(std::string path, std::function<void(TemplateBuilder&)> build) {
  if (!LexicallySafe(path) || !build) {
    Log::Error("Resources", "cannot register a template at " + path);
    return;
  }
  // The template gets a copy of the path, which is then moved into the map key. Replacing an entry
  // leaves the old template alive for those still holding its TemplatePtr.
  auto templ = std::make_shared<const Template>(path, std::move(build));
  templates_[std::move(path)] = std::move(templ);
}

bool Resources::HasTemplate(std::string_view path) const { return templates_.find(path) != templates_.end(); }

TemplatePtr Resources::Load(std::string_view path) {
  if (!PathIsSafe(path)) {
    Log::Error("Resources", "template path refused: " + std::string(path));
    return nullptr;
  }
  auto it = templates_.find(path);
  if (it == templates_.end()) {
    Log::Error("Resources", "no template at " + std::string(path));
    return nullptr;
  }
  return it->second;
}

std::vector<std::string> Resources::TemplatePaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, templ] : templates_) paths.push_back(path);
  return paths;
}

// The load functions capture a raw `this`, so life->alive has to be tested before load is called;
// the shared life is what can still be asked after these resources are gone.
template <class T>
void Resources::Later(AsyncOperation<T> op, std::function<T()> load) {
  // The operation belongs to whoever awaits it: it completes empty when these resources have
  // gone, so only the load itself is this object's work.
  RunInLaterFrame(&engine_, engine_.Scope(), engine_.Time().frameCount,
                  [op, life = scope_.Life(), load = std::move(load)] { op.Complete(life->alive ? load() : T{}); });
}

AsyncOperation<TemplatePtr> Resources::LoadAsync(std::string_view path) {
  AsyncOperation<TemplatePtr> op;
  // The path is copied because the caller's view may no longer be valid in the later frame.
  // Refusals and missing templates are logged then too, not at the call.
  Later<TemplatePtr>(op, [this, path = std::string(path)] { return Load(path); });
  return op;
}

SceneObject* Resources::Instantiate(const TemplatePtr& templ, SceneObject* parent) {
  if (!templ) {
    Log::Error("Resources", "there is no template to instantiate");
    return nullptr;
  }
  if (parent && !parent->IsAlive()) {
    Log::Error("Resources", "cannot instantiate " + templ->Path() + " under a destroyed object");
    return nullptr;
  }
  // Opened before the root exists and held until return, so it spans the whole build, including
  // the failure paths that destroy the root.
  CreationBatch batch(engine_);
  std::string name = templ->Name() + "(Clone)";
  SceneObject& root = parent ? parent->CreateChild(std::move(name)) : engine_.CreateObject(std::move(name));
  TemplateBuilder builder(root);
  // The build function is arbitrary code and may throw halfway; the partly built tree is then
  // destroyed so that it does not stay in the scene.
  try {
    templ->Build(builder);
  } catch (const std::exception& e) {
    Log::Error("Resources", "template " + templ->Path() + " failed to build: " + e.what());
    root.Destroy();
    return nullptr;
  } catch (...) {
    Log::Error("Resources", "template " + templ->Path() + " failed to build");
    root.Destroy();
    return nullptr;
  }
  return &root;
}

// ---------------------------------------------------------------------------------------------
// Files

std::optional<std::string> Resources::FindFile(std::string_view relative,
                                              std::initializer_list<const char*> extensions) {
  ContentRoot* content = engine_.Services().content;
  if (!content) {
    Log::Error("Resources", "no content folder to read " + std::string(relative) + " from");
    return std::nullopt;
  }
  // The refusal adds no log line here. On success the result is only used to probe the disk.
  auto base = content->Resolve(relative);
  if (!base) return std::nullopt;
  std::error_code ec;
  // Extensions are tried in the order given and before the bare path: "a/b" tries a/b.png,
  // a/b.jpg, a/b.jpeg and then a/b. They are appended, not substituted, so "icon_v1.2" becomes
  // "icon_v1.2.png".
  for (const char* ext : extensions) {
    fs::path candidate = *base;
    candidate += ext;
    // The error_code overload keeps a file system error from throwing; such a candidate counts as
    // absent.
    if (fs::is_regular_file(candidate, ec)) return std::string(relative) + ext;
  }
  if (fs::is_regular_file(*base, ec)) return std::string(relative);
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  // Checked before the folder is put in front: "/etc/passwd" must not become "Resources//etc/passwd".
  if (!LexicallySafe(path)) return Refused(path);
  const std::string relative = "Resources/" + std::string(path);
  auto found = FindFile(relative, {".txt", ".json", ".bytes", ".csv"});
  if (!found) {
    Log::Warning("Resources", "no text resource " + relative);
    return std::nullopt;
  }
  // The content folder needs no check here, because FindFile finds nothing without one.
  auto text = engine_.Services().content->ReadText(*found);
  if (!text) Log::Error("Resources", "cannot read " + *found);
  return text;
}

AsyncOperation<std::optional<std::string>> Resources::LoadTextAsync(std::string_view path) {
  AsyncOperation<std::optional<std::string>> op;
  Later<std::optional<std::string>>(op, [this, path = std::string(path)] { return LoadText(path); });
  return op;
}

std::optional<nlohmann::json> Resources::LoadConfig(std::string_view path) {
  if (!LexicallySafe(path)) return Refused(path);
  // The extension is fixed, so no other is tried and the caller leaves it off: "Shop/Prices" reads
  // "Resources/Shop/Prices.json".
  const std::string relative = "Resources/" + std::string(path) + ".json";
  ContentRoot* content = engine_.Services().content;
  if (!content) {
    Log::Error("Resources", "no content folder to read " + relative + " from");
    return std::nullopt;
  }
  if (!content->Resolve(relative)) return std::nullopt;
  auto text = content->ReadText(relative);
  if (!text) {
    Log::Error("Resources", "no configuration " + relative);
    return std::nullopt;
  }
  auto config = json::Parse(*text);
  if (!config) Log::Error("Resources", "broken configuration " + relative + ": not readable JSON");
  return config;
}

bool Resources::HasImage(std::string_view path) {
  // A cached image counts even if its file has since been removed, as LoadTexture would still
  // return it.
  return textures_.contains(path) || FindFile(path, {".png", ".jpg", ".jpeg"}).has_value();
}

std::shared_ptr<Texture> Resources::LoadTexture(std::string_view path) {
  // Keyed by the path as asked for, so "a" and "a.png" are separate entries even when they lead to
  // the same file.
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  auto found = FindFile(path, {".png", ".jpg", ".jpeg"});
  auto file = found ? engine_.Services().content->Resolve(*found) : std::nullopt;
  if (!file) {
    Log::Warning("Resources", "no image at " + std::string(path));
    return nullptr;
  }
  std::string error;
  auto texture = LoadImageFile(*file, &error);
  if (!texture) {
    Log::Error("Resources", "cannot read image " + std::string(path) + ": " + error);
    return nullptr;
  }
  textures_.emplace(std::string(path), texture);
  return texture;
}

AsyncOperation<std::shared_ptr<Texture>> Resources::LoadTextureAsync(std::string_view path) {
  AsyncOperation<std::shared_ptr<Texture>> op;
  Later<std::shared_ptr<Texture>>(op, [this, path = std::string(path)] { return LoadTexture(path); });
  return op;
}

std::shared_ptr<Sprite> Resources::LoadSprite(std::string_view path) {
  // Repeated loads of a path share one Sprite object, so a change made through one holder is seen
  // by the others.
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
  auto texture = LoadTexture(path);
  if (!texture) return nullptr;
  auto sprite = std::make_shared<Sprite>(Sprite::FromTexture(texture));
  sprites_.emplace(std::string(path), sprite);
  return sprite;
}

AsyncOperation<std::shared_ptr<Sprite>> Resources::LoadSpriteAsync(std::string_view path) {
  AsyncOperation<std::shared_ptr<Sprite>> op;
  Later<std::shared_ptr<Sprite>>(op, [this, path = std::string(path)] { return LoadSprite(path); });
  return op;
}

void Resources::ClearImageCache() {
  // Both caches go together; with the sprites left, LoadSprite would keep returning ones made from
  // the old textures. Images still held elsewhere stay alive, and the next load reads the file
  // again into a new object.
  textures_.clear();
  sprites_.clear();
}

}  // namespace engine
