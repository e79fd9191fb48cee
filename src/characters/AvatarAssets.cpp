/*
 * Builds image paths and turns loaded textures into sprites. LoadSprite requests a file from the
 * scenario's asset manager and, on completion, passes its texture to MakeSprite under the same
 * path, so the sprite's name equals the path that was requested.
 */
#include "characters/AvatarAssets.h"

#include <fmt/format.h>

#include "story/AdvEngineComponent.h"

namespace ADV::avatar {

std::string FullPath(std::string_view folder, std::string_view relative) {
  return fmt::format("Otome_2/Texture/{}/{}", folder, relative);
}

// The sign is not counted in `digits`: (7, 3) gives "007" and (-7, 3) gives "-007". Widening
// before the negation keeps the lowest int from overflowing.
std::string Padded(int value, int digits) {
  // A negative value keeps its sign in front of the padded digits, as "000" formats it.
  const std::string body = fmt::format("{:0{}}", value < 0 ? -static_cast<long long>(value) : value, digits);
  return value < 0 ? "-" + body : body;
}

std::shared_ptr<engine::Sprite> MakeSprite(const std::shared_ptr<engine::Texture>& texture, std::string fullPath) {
  if (!texture) return nullptr;
  auto sprite = std::make_shared<engine::Sprite>(engine::Sprite::FromTexture(texture));
  sprite->pivot = {0.5f, 0.5f};
  sprite->name = std::move(fullPath);
  return sprite;
}

void LoadSprite(story::AdvEngineComponent* scenario, const engine::OwnerScope& owner, std::string fullPath,
                std::function<void(std::shared_ptr<engine::Sprite>)> onComplete) {
  if (!scenario) return;
  story::AssetManager& assets = scenario->Assets();
  assets.Load(assets.GetFile(fullPath),
              owner.Guard([fullPath, onComplete = std::move(onComplete)](const story::AssetFile& file) {
                if (onComplete) onComplete(MakeSprite(file.Texture(), fullPath));
              }));
}

}  // namespace ADV::avatar
