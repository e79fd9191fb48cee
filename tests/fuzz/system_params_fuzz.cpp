// "system_params.json": loaded over the sheet's defaults, then a change is written over it
// (which keeps a copy of a damaged file first).
#include "fuzz/StoryFixture.h"
#include "story/SystemParameterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& store = fuzz::GameParameters();
  const auto dir = fuzz::ScratchDirectory("system_params");
  const auto path = dir / std::string(story::SystemParameterFile::FileName);
  fuzz::WriteBytes(path, fuzz::AsText(data, size));
  story::SystemParameterFile file(store);
  file.Load(path);
  store.SetInt("Money", store.GetInt("Money") == 1 ? 2 : 1);
  (void)file.SaveIfChanged(path);
  story::SystemParameterFile again(store);
  if (again.Load(path).result != story::SystemParameterFile::LoadResult::Loaded) __builtin_trap();
  return 0;
}
