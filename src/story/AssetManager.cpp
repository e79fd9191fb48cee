/*
 * Hands out one shared handle per path and fills each through the engine's resources. A load parks
 * its callback in the handle's waiter list, and when the result arrives the texture and flags are
 * set before the waiters run. The path map and the ordered list hold the same handles, the list
 * giving downloads their order. The background download reads no data: it marks files as
 * downloaded on a frame count.
 */
#include "story/AssetManager.h"

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace story {
namespace {

constexpr engine::Logger kLog{"Asset"};

bool HasScheme(std::string_view path) {
  const size_t colon = path.find("://");
  return colon != std::string_view::npos && colon > 0;
}

}  // namespace

// The kind is read from path_, not from the moved-from argument, so path_ must stay declared
// before kind_.
AssetFile::AssetFile(std::string path)
    : path_(std::move(path)), kind_(HasScheme(path_) ? AssetFileKind::Unsupported : AssetFileKind::Regular) {}

AssetManager::AssetManager() = default;

AssetManager::~AssetManager() = default;

engine::Engine* AssetManager::TargetEngine() const { return engine_ ? engine_ : engine::Engine::Current(); }

// Paths are compared as written, so two spellings of one file get two handles and load twice.
std::shared_ptr<AssetFile> AssetManager::GetFile(std::string_view path) {
  if (auto it = files_.find(path); it != files_.end()) return it->second;
  auto file = std::make_shared<AssetFile>(std::string(path));
  files_.emplace(std::string(path), file);
  order_.push_back(file);
  return file;
}

void AssetManager::Load(const std::shared_ptr<AssetFile>& file, std::function<void(const AssetFile&)> onLoaded) {
  if (!file) return;
  // A file that came out empty is tried again, as it may have arrived since.
  if (file->loaded_ && (file->texture_ || file->kind_ != AssetFileKind::Regular)) {
    // Still a later frame, as for a first load: callers never see their callback run inside the call.
    engine::Engine* engine = TargetEngine();
    // Without an engine there is no later frame to post to, so the callback runs inside the call.
    if (!engine) {
      if (onLoaded) onLoaded(*file);
      return;
    }
    engine->Post(scope_, [file, onLoaded = std::move(onLoaded)] {
      if (onLoaded) onLoaded(*file);
    });
    return;
  }
  if (onLoaded) file->waiters_.push_back(std::move(onLoaded));
  // A load is already under way; its finish also calls the waiter just added.
  if (file->loading_) return;
  file->loading_ = true;

  auto finish = [file](std::shared_ptr<engine::Texture> texture) {
    file->texture_ = std::move(texture);
    file->loaded_ = true;
    file->loading_ = false;
    // The list is taken out and loading_ lowered before the calls, so a waiter may call Load on
    // this file again without changing the list being walked.
    auto waiters = std::move(file->waiters_);
    file->waiters_.clear();
    for (auto& waiter : waiters) waiter(*file);
  };

  engine::Engine* engine = TargetEngine();
  engine::Resources* resources = engine ? engine->Services().resources : nullptr;
  // An unsupported file ends up loaded without a texture, so later loads take the early path above
  // and the error is logged once. A regular file without resources is tried, and logged, each
  // time.
  if (file->kind_ != AssetFileKind::Regular || !resources) {
    if (file->kind_ != AssetFileKind::Regular) {
      kLog.Error(fmt::format("cannot load {}: only files of the content folder load here", file->path_));
    } else {
      kLog.Error(fmt::format("no resources to load {} with", file->path_));
    }
    if (engine) {
      engine->Post(scope_, [finish] { finish(nullptr); });
    } else {
      finish(nullptr);
    }
    return;
  }
  auto op = resources->LoadTextureAsync(file->path_);
  op.OnResult(scope_.Guard([finish, path = file->path_](const std::shared_ptr<engine::Texture>& texture) {
    if (!texture) kLog.Warning(fmt::format("{} did not load as an image", path));
    finish(texture);
  }));
}

engine::AsyncOperation<std::shared_ptr<engine::Texture>> AssetManager::LoadTextureAsync(std::string path) {
  engine::AsyncOperation<std::shared_ptr<engine::Texture>> op;
  Load(GetFile(path), [op](const AssetFile& file) { op.Complete(file.Texture()); });
  return op;
}

std::vector<std::shared_ptr<AssetFile>> AssetManager::FilesInUse() const { return order_; }

// With 1 of 4 files done this gives 0.25.
double AssetManager::DownloadProgress() const {
  if (!downloading_ || downloadTotal_ == 0) return 1.0;
  return static_cast<double>(downloadDone_) / static_cast<double>(downloadTotal_);
}

engine::AsyncOperation<bool> AssetManager::DownloadInBackground() {
  engine::AsyncOperation<bool> done;
  std::vector<std::shared_ptr<AssetFile>> pending;
  for (const auto& file : order_)
    if (file->kind_ == AssetFileKind::Regular && !file->downloaded_) pending.push_back(file);
  engine::Engine* engine = TargetEngine();
  // With nothing pending it still completes in a later frame; without an engine every file is
  // marked at once.
  if (pending.empty() || !engine) {
    for (const auto& file : pending) file->downloaded_ = true;
    if (engine) {
      engine->Post(scope_, [done] { done.Complete(true); });
    } else {
      done.Complete(true);
    }
    return done;
  }
  downloading_ = true;
  downloadTotal_ = pending.size();
  downloadDone_ = 0;
  auto frames = std::make_shared<int>(0);
  // Files arrive one after another in the input phase, as network completions would.
  downloadTick_.Cancel();
  downloadTick_ = engine->EveryFrame(scope_, engine::FramePhase::Input, [this, frames, pending, done] {
    if (++*frames < kDownloadFramesPerFile) return;
    *frames = 0;
    // downloadDone_ is both the count done and the index of the next file. At 2 frames a file, 3
    // files finish on the sixth tick.
    pending[downloadDone_]->downloaded_ = true;
    if (++downloadDone_ < downloadTotal_) return;
    downloading_ = false;
    downloadTick_.Cancel();
    done.Complete(true);
  });
  return done;
}

// Handles already given out stay alive with their holders, but GetFile makes a new, unloaded one
// for the same path afterwards.
void AssetManager::Clear() {
  files_.clear();
  order_.clear();
  downloadTick_.Cancel();
  downloading_ = false;
}

}  // namespace story
