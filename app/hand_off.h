// Handing a parsed command line over to the sibling program that has the command's code.
//
// The stand-ins of a program that lacks a command only record which program it needs; main
// finishes parsing (so usage errors, --help and --version are answered here, as every program
// would answer them) and then replaces this process by the sibling with the same arguments,
// environment and open files. Nothing has been read from standard input or written to
// standard output by then, so the sibling sees the command line exactly as typed.
#pragma once

#include <optional>

enum class Program { Game, Simulate, Window };

// Records that the command being parsed needs [program].
void NeedProgram(Program program);
// The program a stand-in asked for, if any.
std::optional<Program> NeededProgram();
// Replaces this process by [program], found in the directory of this executable, with [argv]
// (argv[0] included, so usage messages name the command as typed). Returns only when that
// fails, after saying so on stderr: "printer-idle: cannot load the game module (PATH): REASON"
// (the simulator module, the window module); the status is then 1.
int HandOff(Program program, char** argv);
