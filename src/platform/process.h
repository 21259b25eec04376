// Starting a helper program of the desktop (the browser opener, the notification popper)
// without waiting for it and without a shell: the arguments reach the program exactly as given,
// whatever characters they hold.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs [argv] (argv[0] is looked up on PATH) detached from the game: it is never waited for
// and never left as a zombie. Returns false when [argv] is empty or the process could not be
// created; a program that cannot be found fails in the detached process, unseen.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace platform
