#include "commands.h"

void AddScriptCommands(CLI::App&, int&) {}
