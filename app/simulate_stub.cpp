// The stand-in for `simulate` in the programs without it: it records that printer-idle-simulate
// is needed (hand_off.h). The status it returns is never used.
#include "commands.h"
#include "hand_off.h"

int RunSimulate(SimulateOptions&) {
  NeedProgram(Program::Simulate);
  return 0;
}
