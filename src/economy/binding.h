// The economy's script-visible types: settings, upgrade records, scenes, saves and the manager,
// registered with the host binding under their game names so that configuration scripts can
// read and patch the running game through the manager (IdleManagerBase.Instance and what hangs
// off it).
//
// Records held by value inside the manager (its EconomySettings, the upgrades of a settings
// list, the scene saves) are reached by reference: a script write lands in the live object,
// and what a script holds shares ownership of the object's holder.
#pragma once

// Registers every economy type once for the process; later calls do nothing. Every
// IdleManager<T> calls it on construction, so the types exist before any configuration
// script can see a manager. Needs the script runtime's own types (it registers them first).
void RegisterEconomyTypes();
