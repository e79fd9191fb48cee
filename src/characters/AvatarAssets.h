#pragma once
// What the heroine's pieces share about her images: how a layer path is written, where the
// image folders are, and how an image becomes a sprite.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/OwnerScope.h"
#include "engine/Texture.h"

namespace story {
class AdvEngineComponent;
}  // namespace story

namespace ADV::avatar {

// "Otome_2/Texture/<folder>/<relative>".
std::string FullPath(std::string_view folder, std::string_view relative);
// At least `digits` digits, zero-padded; a wider value is written in full.
std::string Padded(int value, int digits);

// A sprite of the whole texture, pivot in the centre, named after its full asset path (which is
// how the transcript and the runner tell the images apart); null without a texture.
std::shared_ptr<engine::Sprite> MakeSprite(const std::shared_ptr<engine::Texture>& texture, std::string fullPath);

// Loads the image through the scenario engine's asset manager and hands over its sprite (null
// when it did not load as an image). Nothing happens without a scenario engine, and nothing
// arrives once `owner` has ended.
void LoadSprite(story::AdvEngineComponent* scenario, const engine::OwnerScope& owner, std::string fullPath,
                std::function<void(std::shared_ptr<engine::Sprite>)> onComplete);

}  // namespace ADV::avatar
