// The save store's file "xplayerprefs.sav" and its backup copy in the preferences. The first
// byte picks the copy the rest lands in: the file, the backup (Base64 of the bytes, behind an
// unusable file) or the backup's raw preference text. A store that loaded is written back.
#include <cstdio>

#include "engine/MemoryPreferences.h"
#include "framework/XPlayerPrefsSaveModel.h"
#include "fuzz/FuzzSupport.h"

using com::lumora::stagehand::XPlayerPrefsSaveModel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  if (size == 0) return 0;
  constexpr std::string_view kFile = "xplayerprefs.sav";
  const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
  const auto dir = fuzz::ScratchDirectory("save_store");
  engine::MemoryPreferences preferences;
  const std::string backupKey = std::string(kFile) + std::string(XPlayerPrefsSaveModel::BK_SUFFIX);
  switch (data[0] % 3) {
    case 0: fuzz::WriteBytes(dir / kFile, bytes); break;
    case 1:
      fuzz::WriteBytes(dir / kFile, "damaged");
      preferences.SetString(backupKey, XPlayerPrefsSaveModel::EncodeBase64(bytes));
      break;
    default:
      fuzz::WriteBytes(dir / kFile, "damaged");
      preferences.SetString(backupKey, bytes);
      break;
  }
  XPlayerPrefsSaveModel model(preferences);
  model.LoadFromData(dir, kFile);
  model.SetInt("fuzz", 1);
  (void)model.Save(dir, kFile, {});
  // What was written must load as it was kept (the load flag aside, which the payload carries).
  XPlayerPrefsSaveModel again(preferences);
  again.LoadFromData(dir, kFile);
  const auto maps = [](const XPlayerPrefsSaveModel& m) {
    std::string payload = m.SerializePayload();
    return payload.substr(0, payload.rfind(",\"IsLoaded\""));
  };
  if (maps(again) != maps(model)) {
    std::fprintf(stderr, "kept:   %s\nloaded: %s\n", maps(model).c_str(), maps(again).c_str());
    __builtin_trap();
  }
  return 0;
}
