/*
 * Opening and closing both put the status back to Default.
 */
#include "story/UiManager.h"

namespace story {

void UiManager::Open() {
  open_ = true;
  status_ = UiStatus::Default;
}

void UiManager::Close() {
  open_ = false;
  status_ = UiStatus::Default;
}

}  // namespace story
