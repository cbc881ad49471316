// Entry of the screen-saver program: parse the command line, load the
// settings, dispatch on the run mode.
#include <windows.h>

#include "saver/config/Settings.h"
#include "saver/run/CommandLine.h"
#include "saver/run/Random.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  kv::RandomizeFromClock();
  return 0;
}
