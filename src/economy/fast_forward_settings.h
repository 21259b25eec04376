// The fast-forward offers: each line costs diamonds and pays seconds of production at once.
// The fast-forward popup shows one purchase line per entry, in list order.
#pragma once

#include <vector>

struct FastForward {
  int Cost = 0;            // diamonds
  int SecondsForward = 0;  // seconds of production granted
};

struct FastForwardSettings {
  std::vector<FastForward> FastForwards;
};
