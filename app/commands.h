// The commands of the printer-idle executables. main.cpp parses the command line; each command
// registers its options in a *_options.cpp file and does its work in the matching *_command.cpp,
// so subsystems land without touching main.
//
// The command line is one, but the programs are four, so that a command loads only the
// libraries it uses: `printer-idle` itself carries the script tools and every command's options
// (parsing, --help, --version and usage errors never leave it); `printer-idle-game` adds the
// headless game and the save and configuration tools; `printer-idle-simulate` the simulator,
// whose charts draw with cairo; `printer-idle-window` the window (SDL2, OpenGL). A program
// lacking a command's code links a stand-in (game_stubs.cpp, simulate_stub.cpp,
// window_stub.cpp) that asks for the program that has it; once parsing is done, main hands the
// unchanged command line over to that sibling (hand_off.h).
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Makes [group] (`script`, `save`, `config`) take exactly one of its subcommands. CLI11's own
// require_subcommand(1) checks that before it looks for words it did not expect, so
// `script bogus` said "A subcommand is required" without naming "bogus"; checked after parsing,
// a wrong word is named ("The following argument was not expected: bogus") and a missing one
// still gets CLI11's message. Both are usage errors (exit 2).
inline void RequireOneSubcommand(CLI::App* group) {
  group->require_subcommand(0, 1);
  group->callback([group] {
    if (group->get_subcommands().empty()) throw CLI::RequiredError::Subcommand(1);
  });
}

struct GameOptions {
  bool headless = false;                 // no window; run as fast as the machine allows
  std::string dataDir;                   // empty: $XDG_DATA_HOME/printer-idle (headless: a
                                         // new temporary folder)
  double seconds = 0;                    // headless: simulated seconds to run
  std::vector<std::string> console;      // debug console lines run after start-up
  bool offline = false;                  // reachability says no network
  std::string configFile;                // a configuration text used as if just downloaded
  std::string configUrl;                 // replaces the manager's ConfigUrl
  std::string panel;                     // the save's ABTestPanel before the panel is decided
  std::vector<std::string> timeSources;  // trusted time from these addresses (headless)
  bool notify = false;                   // due notifications to the desktop, not the log
};

// game_options.cpp, game_command.cpp: the game itself (window, or --headless simulation).
void AddGameOptions(CLI::App& app, GameOptions& options);
int RunGame(const GameOptions& options);
// The shipped text resources: $PRINTER_IDLE_ASSETS, else the checkout's assets/, else ./assets.
std::filesystem::path AssetsDirectory();
// The configuration options of [options] written into [headless]: 0, or the exit status (with a
// message on stderr) when they cannot be used.
struct HeadlessGameOptions;
int ApplyConfigOptions(const GameOptions& options, HeadlessGameOptions& headless);

// window_options.cpp, window_command.cpp: the window, and `--screenshot FILE.png [--size WxH]`
// (with --seconds and --console of the game options).
struct WindowCommandOptions {
  std::string screenshot;          // non-empty: write one frame to this PNG and exit
  std::string size = "1080x1920";  // screenshot pixels, WxH
};
void AddWindowOptions(CLI::App& app, WindowCommandOptions& options);
int RunWindow(const GameOptions& options, const WindowCommandOptions& window);

// script_command.cpp: `script run`, `script check` and `script test`. Sets exitCode when one ran.
void AddScriptCommands(CLI::App& app, int& exitCode);

// save_options.cpp, save_command.cpp: `save list|export FILE|import FILE|restore N`. Sets
// exitCode when one ran.
enum class SaveAction { List, Export, Import, Restore };
struct SaveCommandOptions {
  std::string dataDir;
  std::string file;
  int index = 0;
};
void AddSaveCommands(CLI::App& app, int& exitCode);
int RunSaveCommand(SaveAction action, const SaveCommandOptions& options);

// config_options.cpp, config_command.cpp: `config dump|check|panels FILE`,
// `config encrypt|decrypt IN OUT`. Sets exitCode when one ran.
enum class ConfigAction { Check, Dump, Panels, Encrypt, Decrypt };
struct ConfigCommandOptions {
  std::string platformWord;  // the platform's own word unless given
  std::string appVersion = PI_VERSION;
  bool expand = false;
  std::string file;
  std::string in;
  std::string out;
};
void AddConfigCommands(CLI::App& app, int& exitCode);
int RunConfigCommand(ConfigAction action, const ConfigCommandOptions& options);

// simulate_options.cpp, simulate_command.cpp: `simulate ...`, days of play under a stand-in
// player. Sets exitCode when one ran.
struct SimulateOptions {
  std::optional<double> days, hours;  // unset: one day
  std::string config, panel, save, out = "simulation", player = "active";
  bool allPanels = false;
  uint64_t seed = 1;
  int jobs = 0;  // 0: the core count
  bool verbose = false;
  bool quiet = false;      // a child of --all-panels: no progress bar
  std::string configText;  // read once from --config
  int chartWidth = 1200, chartHeight = 700;
};
void AddSimulateCommands(CLI::App& app, int& exitCode);
int RunSimulate(SimulateOptions& options);
