#pragma once
// The scenario engine's asset manager: one file handle per content path, loaded
// asynchronously through the engine's resources (paths stay inside the content folder). It also
// keeps the set of files in use and their background download.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OwnerScope.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "engine/Texture.h"

namespace engine {
class Engine;
class Resources;
}  // namespace engine

namespace story {

// Files of the content folder are the regular kind; addresses (with a scheme such as
// "https://") are kept but cannot be loaded here.
enum class AssetFileKind { Regular, Unsupported };

class AssetFile {
 public:
  explicit AssetFile(std::string path);

  const std::string& Path() const { return path_; }
  AssetFileKind Kind() const { return kind_; }
  bool IsLoaded() const { return loaded_; }
  bool IsLoading() const { return loading_; }
  bool IsDownloaded() const { return downloaded_; }
  // The loaded object when it is an image; null before loading or when the file is missing.
  const std::shared_ptr<engine::Texture>& Texture() const { return texture_; }

 private:
  friend class AssetManager;
  std::string path_;
  AssetFileKind kind_ = AssetFileKind::Regular;
  bool loaded_ = false;
  bool loading_ = false;
  bool downloaded_ = false;
  std::shared_ptr<engine::Texture> texture_;
  std::vector<std::function<void(const AssetFile&)>> waiters_;
};

class AssetManager {
 public:
  static constexpr int kDownloadFramesPerFile = 2;

  AssetManager();
  ~AssetManager();
  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  // The engine whose resources load the files; without one the current engine is used.
  void SetEngine(engine::Engine* engine) { engine_ = engine; }

  // The handle for a path, made when missing; it joins the files in use.
  std::shared_ptr<AssetFile> GetFile(std::string_view path);
  // Loads the file (once; again after a load that gave nothing) and calls back in phase 1 of a
  // later frame, with the texture or with none when the file is missing or refused (logged).
  void Load(const std::shared_ptr<AssetFile>& file, std::function<void(const AssetFile&)> onLoaded);
  // The same for a path: completes in a later frame's phase 1 with the texture or nullptr.
  engine::AsyncOperation<std::shared_ptr<engine::Texture>> LoadTextureAsync(std::string path);

  // Files in use, in the order first asked for.
  std::vector<std::shared_ptr<AssetFile>> FilesInUse() const;
  // Marks every regular file in use as downloaded, a few frames per file; done when all are.
  engine::AsyncOperation<bool> DownloadInBackground();
  bool IsDownloading() const { return downloading_; }
  // 0..1 over the current download (1 when none runs).
  double DownloadProgress() const;
  void Clear();

 private:
  engine::Engine* TargetEngine() const;
  void DownloadStep(engine::AsyncOperation<bool> done, int framesLeft);

  engine::Engine* engine_ = nullptr;
  std::map<std::string, std::shared_ptr<AssetFile>, std::less<>> files_;
  std::vector<std::shared_ptr<AssetFile>> order_;
  bool downloading_ = false;
  size_t downloadTotal_ = 0;
  size_t downloadDone_ = 0;
  engine::WorkHandle downloadTick_;
  // Ends first: loads and downloads under way read the members above.
  engine::OwnerScope scope_;
};

}  // namespace story
