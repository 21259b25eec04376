// The printing layer's script-visible types, registered with the host binding under their game
// names: the printer game's manager (based on IdleManager`1[PrinterSceneSave], so configuration
// scripts reach Game.PrintController and the tap button through it), the print controller and
// its model records, the head rig, and the bonus objects and effects.
#pragma once

// Registers the printing types once for the process (the economy's first); later calls do
// nothing. The printer game's manager calls it on construction.
void RegisterPrintingTypes();
