// The options of `printer-idle save ...` (the work is in save_command.cpp).
#include "commands.h"

void AddSaveCommands(CLI::App& app, int& exitCode) {
  // Static for the callbacks, which use it without capturing it, and for CLI11, which fills it
  // after this function returns.
  static SaveCommandOptions options;
  CLI::App* save = app.add_subcommand("save", "See, export, import or restore the save");
  RequireOneSubcommand(save);
  save->add_option("--data-dir", options.dataDir,
                   "Folder of the save (default $XDG_DATA_HOME/printer-idle)");

  save->add_subcommand("list", "The save (0) and its backups (1 = newest), one per line")
      ->callback([&exitCode] { exitCode = RunSaveCommand(SaveAction::List, options); });
  CLI::App* exportCommand = save->add_subcommand("export", "Copy the save to FILE (- for stdout)");
  // Export's destination and import's source share one field, which works because the group
  // accepts at most one subcommand.
  exportCommand->add_option("FILE", options.file, "Where to write the save")->required();
  exportCommand->callback([&exitCode] { exitCode = RunSaveCommand(SaveAction::Export, options); });
  CLI::App* importCommand =
      save->add_subcommand("import", "Replace the save by FILE (- for stdin) once it loads");
  importCommand->add_option("FILE", options.file, "The save to bring in")->required();
  importCommand->callback([&exitCode] { exitCode = RunSaveCommand(SaveAction::Import, options); });
  CLI::App* restore = save->add_subcommand("restore", "Bring backup N of `save list` back");
  // Restore checks the range against the backups it finds: with 3 backups, 2 picks backups[1],
  // while 0 (the save itself in the list) and 4 end with status 2.
  restore->add_option("N", options.index, "Backup number (1 = newest)")->required();
  restore->callback([&exitCode] { exitCode = RunSaveCommand(SaveAction::Restore, options); });
}
