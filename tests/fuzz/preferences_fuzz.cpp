// The platform preferences file "preferences.json": loaded, changed and written back.
#include "engine/FilePreferences.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const auto path = fuzz::ScratchDirectory("preferences") / "preferences.json";
  fuzz::WriteBytes(path, fuzz::AsText(data, size));
  engine::FilePreferences preferences(path);
  (void)preferences.GetString("xplayerprefs.sav_bkdata");
  (void)preferences.GetInt("APPSTART_TIMES");
  preferences.SetInt("fuzz", 1);
  preferences.Save();
  // A second object on the same path reads back what Save wrote, so the trap below fires if any
  // input bytes, however damaged, keep the new value from surviving the round trip.
  engine::FilePreferences again(path);
  if (again.GetInt("fuzz") != 1) __builtin_trap();
  return 0;
}
