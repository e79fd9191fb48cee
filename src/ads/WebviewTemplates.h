#pragma once
// The recommended-games panel's templates: "SHWebview/WebviewPanel_landscape",
// "SHWebview/WebviewPanel_portrait" and the picture button they clone.
namespace engine {
class Resources;
}

void RegisterWebviewTemplates(engine::Resources& resources);
