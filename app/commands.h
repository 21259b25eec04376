// The commands of the printer-idle executable. main.cpp parses the command line; each command
// lives in its own file and registers its options here, so subsystems land without touching main.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <vector>

struct GameOptions {
  bool headless = false;             // no window; run as fast as the machine allows
  std::string dataDir;               // empty: $XDG_DATA_HOME/printer-idle (headless: a
                                     // new temporary folder)
  double seconds = 0;                // headless: simulated seconds to run
  std::vector<std::string> console;  // debug console lines run after start-up
  bool offline = false;              // reachability says no network
  std::string configFile;            // a configuration text used as if just downloaded
  std::string configUrl;             // replaces the manager's ConfigUrl
  std::string panel;                 // the save's ABTestPanel before the panel is decided
  std::vector<std::string> timeSources;  // trusted time from these addresses (headless)
  bool notify = false;                   // due notifications to the desktop, not the log
};

// game_command.cpp: the game itself (window, or --headless simulation).
void AddGameOptions(CLI::App& app, GameOptions& options);
int RunGame(const GameOptions& options);
// The shipped text resources: $PRINTER_IDLE_ASSETS, else the checkout's assets/, else ./assets.
std::filesystem::path AssetsDirectory();
// The configuration options of [options] written into [headless]: 0, or the exit status (with a
// message on stderr) when they cannot be used.
struct HeadlessGameOptions;
int ApplyConfigOptions(const GameOptions& options, HeadlessGameOptions& headless);

// window_command.cpp: the window, and `--screenshot FILE.png [--size WxH]` (with --seconds and
// --console of the game options).
struct WindowCommandOptions {
  std::string screenshot;          // non-empty: write one frame to this PNG and exit
  std::string size = "1080x1920";  // screenshot pixels, WxH
};
void AddWindowOptions(CLI::App& app, WindowCommandOptions& options);
int RunWindow(const GameOptions& options, const WindowCommandOptions& window);

// script_command.cpp: `script run`, `script check` and `script test`. Sets exitCode when one ran.
void AddScriptCommands(CLI::App& app, int& exitCode);

// save_command.cpp: `save list|export FILE|import FILE|restore N`. Sets exitCode when one ran.
void AddSaveCommands(CLI::App& app, int& exitCode);

// config_command.cpp: `config dump|check|panels FILE`, `config encrypt|decrypt IN OUT`.
void AddConfigCommands(CLI::App& app, int& exitCode);
// simulate_command.cpp: `simulate ...`, days of play under a stand-in player. Sets exitCode.
void AddSimulateCommands(CLI::App& app, int& exitCode);
