#pragma once
// Templates registered by resource path, and the resources read from the content folder: texts
// and configuration assets under "Resources/", images anywhere in it. Paths come from data and
// are resolved inside the content folder only.
//
// Asynchronous loads complete in phase 1 of a later frame, never inside the call that starts them.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"

namespace engine {

class Engine;
class ContentRoot;

// Builds a template's tree under its root and wires the fields, as scene data would.
class TemplateBuilder {
 public:
  explicit TemplateBuilder(SceneObject& root) : root_(root) {}

  SceneObject& Root() const { return root_; }
  // The object at "a/b" under the root, created (with every missing parent) when absent;
  // "" is the root.
  SceneObject& Child(std::string_view path);

  template <class T, class... A>
  T* Add(SceneObject& object, A&&... args) {
    return object.AddComponent<T>(std::forward<A>(args)...);
  }
  template <class T, class... A>
  T* Add(std::string_view path, A&&... args) {
    return Child(path).AddComponent<T>(std::forward<A>(args)...);
  }

  // Wires a field to the object at the path ("" is the root) or, for a component field, to that
  // object's component of the field's type. False, with a log line, when it does not fit.
  bool Wire(Component& component, std::string_view field, std::string_view path);
  bool Wire(Component& component, std::string_view field, Object* target);

 private:
  SceneObject& root_;
};

class Template {
 public:
  Template(std::string path, std::function<void(TemplateBuilder&)> build);

  const std::string& Path() const { return path_; }
  // The last segment of the path: "Prefabs/Dialog" is "Dialog".
  const std::string& Name() const { return name_; }
  void Build(TemplateBuilder& builder) const { build_(builder); }

 private:
  std::string path_;
  std::string name_;
  std::function<void(TemplateBuilder&)> build_;
};

using TemplatePtr = std::shared_ptr<const Template>;

class Resources {
 public:
  explicit Resources(Engine& engine);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  // The host's resources for that engine; nullptr (with an error line) when none is plugged in.
  static Resources* Of(Engine& engine);

  // --- templates
  // A later registration under the same path replaces the earlier one.
  void RegisterTemplate(std::string path, std::function<void(TemplateBuilder&)> build);
  bool HasTemplate(std::string_view path) const;
  // The paths of the templates registered, in path order.
  std::vector<std::string> TemplatePaths() const;
  // nullptr, with an error line naming the path, when unknown or refused.
  TemplatePtr Load(std::string_view path);
  // Completed in phase 1 of a later frame, with nullptr when unknown or refused.
  AsyncOperation<TemplatePtr> LoadAsync(std::string_view path);
  // Builds a copy under the parent (nullptr: a root of the active scene) named after the template
  // with "(Clone)"; components get their creation call after the fields are wired. Returns the
  // copy's root, or nullptr (logged) when there is nothing to build or the build fails.
  SceneObject* Instantiate(const TemplatePtr& templ, SceneObject* parent = nullptr);

  // --- texts and configuration under the content folder's "Resources/"
  // "AndroidConfig/SHADLocalData" reads "Resources/AndroidConfig/SHADLocalData.txt" (or .json,
  // .bytes, .csv, or the path as given when it names a file).
  std::optional<std::string> LoadText(std::string_view path);
  AsyncOperation<std::optional<std::string>> LoadTextAsync(std::string_view path);
  // "Resources/<path>.json" parsed; a missing or broken file is logged and yields nothing.
  std::optional<nlohmann::json> LoadConfig(std::string_view path);
  // The configuration converted to T through its from_json; a misfit is logged and yields nothing.
  template <class T>
  std::optional<T> LoadConfigAs(std::string_view path) {
    auto json = LoadConfig(path);
    if (!json) return std::nullopt;
    try {
      return json->get<T>();
    } catch (const std::exception& e) {
      Log::Error("Resources", "configuration Resources/" + std::string(path) + ".json does not fit: " + e.what());
      return std::nullopt;
    }
  }

  // --- images anywhere in the content folder: "Otome_2/Texture/Tips/a" reads a.png or a.jpg
  // (or the path as given when it names a file). Loaded images are cached by path; a missing or
  // broken one is logged, gives nullptr and is tried again next time.
  std::shared_ptr<Texture> LoadTexture(std::string_view path);
  AsyncOperation<std::shared_ptr<Texture>> LoadTextureAsync(std::string_view path);
  // A sprite of the whole texture, pivot in the centre.
  std::shared_ptr<Sprite> LoadSprite(std::string_view path);
  AsyncOperation<std::shared_ptr<Sprite>> LoadSpriteAsync(std::string_view path);
  // Whether LoadTexture would find a file for the path (it may still not decode); false for a path
  // the content folder refuses.
  bool HasImage(std::string_view path);
  size_t CachedImageCount() const { return textures_.size(); }
  void ClearImageCache();

 private:
  // Completes the operation with what the load gives, in phase 1 of a frame after the current one.
  template <class T>
  void Later(AsyncOperation<T> op, std::function<T()> load);
  // The relative path of the file found (the path with the first extension that exists, or the
  // path itself when it names a file).
  std::optional<std::string> FindFile(std::string_view relative, std::initializer_list<const char*> extensions);
  bool PathIsSafe(std::string_view path) const;

  Engine& engine_;
  std::map<std::string, TemplatePtr, std::less<>> templates_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
  // Ends first, before the caches its loads read.
  OwnerScope scope_;
};

}  // namespace engine
