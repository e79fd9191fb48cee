#pragma once
// Panels the screens open on demand: a template loaded by path, created under the system-UI
// layer's UI parent with scale 1.
#include <string_view>

#include "engine/Resources.h"

namespace UiPanel {

// The panel's root, or nullptr (logged under the tag) without a template or a system-UI layer.
engine::SceneObject* Create(engine::Engine& engine, const engine::TemplatePtr& templ, std::string_view tag);

}  // namespace UiPanel
