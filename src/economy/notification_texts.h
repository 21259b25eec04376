// The texts of the local notifications. Each holds a title and a body separated by one "|"; a
// text without "|" is a body whose title is the app's product name. "{0}" is filled in by the
// notification planner (the printer's name, the best percent of a promotion).
//
// InEffect() is the set the planner reads; it starts as the generic idle-game texts and the
// game replaces it with its own at start (PrinterGame()). Main thread only.
#pragma once

#include <string>
#include <vector>

struct NotificationTexts {
  std::string CanUnlockNewWorld = "Factory Unlocked! 🔥|You can now unlock the {0} factory! 💪";
  std::string CanLevelUp = "⭐ You can level up!|Come claim your bonus. 🤑";
  std::string BonusMultiplierComplete =
      "😅 Your bonus has expired.|Don't miss out on your gains X2.";
  std::string FreeDiamondsLottery = "Your free 💎 lottery is ready.|Come test your luck. 🎰";
  std::string AwayBonusComplete = "💰 Your factory's stash is full.|Come collect your 💵.";
  std::string promoMessage = "🔥 Diamonds sales! 💎|Up to +{0}\\%, Limited time only!";
  std::vector<std::string> RandomNotifications = {
      "Your 💎 daily login bonus is ready. 😮",
      "🔪🍉🍉🍉 Your factory is waiting for you.",
      "😀 Many new upgrades are available. Come check it out.",
  };

  // The printer game's texts.
  static NotificationTexts PrinterGame() {
    NotificationTexts t;
    t.CanUnlockNewWorld = "3D Printer Unlocked! 🔥|You can now unlock the {0} printer! 💪";
    t.CanLevelUp = "⭐ You can level up your 3D Printer!|Come claim your bonus. 🤑";
    t.AwayBonusComplete = "💰 Your away bonus is maxed.|Come collect your 💵.";
    t.RandomNotifications = {
        "Your 💎 daily login bonus is ready. 😮",
        "🖨\uFE0F Your 3D Printer is waiting for you.",
        "😀 Many new upgrades are available. Come check it out.",
    };
    return t;
  }

  static NotificationTexts& InEffect() {
    static NotificationTexts texts;
    return texts;
  }
};
