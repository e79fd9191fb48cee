// starnotes: the game on the desktop. `play` plays it, `run` plays a session script headless.
#include "app/Allocator.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
  app::KeepFreedMemoryForReuse();
  return app::RunCommandLine(argc, argv);
}
