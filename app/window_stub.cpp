// The stand-in for the window in the programs without it: it records that printer-idle-window
// is needed (hand_off.h). The status it returns is never used.
#include "commands.h"
#include "hand_off.h"

int RunWindow(const GameOptions&, const WindowCommandOptions&) {
  NeedProgram(Program::Window);
  return 0;
}
