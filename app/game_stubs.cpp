// The stand-ins, in the entry program, for the commands that live in printer-idle-game: each
// only records that the game program is needed (hand_off.h). The status they return is never
// used.
#include "commands.h"
#include "hand_off.h"

int RunGame(const GameOptions&) {
  NeedProgram(Program::Game);
  return 0;
}

int RunSaveCommand(SaveAction, const SaveCommandOptions&) {
  NeedProgram(Program::Game);
  return 0;
}

int RunConfigCommand(ConfigAction, const ConfigCommandOptions&) {
  NeedProgram(Program::Game);
  return 0;
}
