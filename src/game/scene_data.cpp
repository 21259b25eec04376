/*
 * Loads the economy's data from printers.json, upgrades.json and bonuses.json and copies it into
 * the settings and scenes the game uses. LoadEconomyContent reads the files in turn through one
 * Reader, whose functions look up a member, check its type and range and throw ContentError at the
 * first fault, so the caller gets complete content or an exception. ApplyEconomy and BuildScenes
 * are separate later steps that take the loaded content and do no checks of their own.
 */
#include "game/scene_data.h"

#include "economy/printer_scene.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using nlohmann::json;

constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

struct Reader {
  // Set by ReadJson for each file, so messages name the file that was read last.
  std::string file;

  // Throws in every case, so callers can go on after a failed check without an else branch.
  [[noreturn]] void Fail(const std::string& member, const std::string& problem) const {
    throw ContentError(file + ": " + member + ": " + problem);
  }
  // Returns a reference into the document, which must outlive it. [at] is empty at the top level
  // or ends in a dot: "printers[0]." and "name" give "printers[0].name".
  const json& Member(const json& o, const std::string& key, const std::string& at) const {
    auto it = o.find(key);
    if (it == o.end()) Fail(at + key, "is missing");
    return *it;
  }
  std::string Text(const json& o, const std::string& key, const std::string& at) const {
    const json& v = Member(o, key, at);
    if (!v.is_string()) Fail(at + key, "must be a text");
    return v.get<std::string>();
  }
  // Both limits are allowed values. They also keep the callers' casts in range: 1e30 fits a float,
  // which reaches about 3.4e38, and 100000 fits an int.
  double Number(const json& o, const std::string& key, const std::string& at, double min,
                double max) const {
    const json& v = Member(o, key, at);
    if (!v.is_number()) Fail(at + key, "must be a number");
    double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max)
      Fail(at + key, "must be from " + json(min).dump() + " to " + json(max).dump());
    return d;
  }
  bool Flag(const json& o, const std::string& key, const std::string& at) const {
    const json& v = Member(o, key, at);
    if (!v.is_boolean()) Fail(at + key, "must be true or false");
    return v.get<bool>();
  }
  // Takes no path prefix because the lists are top-level members. An empty list is an error, so
  // the loops over the result run at least once.
  const json& List(const json& o, const std::string& key) const {
    const json& v = Member(o, key, "");
    if (!v.is_array() || v.empty() || v.size() > 100) Fail(key, "must list 1 to 100 entries");
    return v;
  }
};

json ReadJson(const std::filesystem::path& path, Reader& reader) {
  // Set before the first check, so that an absent or oversized file is reported under its own
  // name.
  reader.file = path.string();
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) reader.Fail("(top)", "cannot be read");
  if (size > kMaxFileBytes) reader.Fail("(top)", "larger than 1 MB");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Exceptions are off, so bad JSON ends as a ContentError like the other faults and not as the
  // parser's own exception.
  json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) reader.Fail("(top)", "not a JSON object");
  return doc;
}

std::string At(const char* list, std::size_t i) {
  return std::string(list) + "[" + std::to_string(i) + "].";
}

}  // namespace

EconomyContent LoadEconomyContent(const std::filesystem::path& directory) {
  EconomyContent content;
  Reader r;

  // The parsed document must stay alive through the loop, since the reward and list references
  // point into it.
  json printers = ReadJson(directory / "printers.json", r);
  content.rowRewardRatio = r.Number(printers, "rowRewardRatio", "", 1, 1000);
  const json& reward = r.Member(printers, "rowReward", "");
  if (!reward.is_object()) r.Fail("rowReward", "must be {\"start\", \"end\"}");
  content.rowRewardStart = static_cast<float>(r.Number(reward, "start", "rowReward.", 0, 1e30));
  content.rowRewardEnd = static_cast<float>(r.Number(reward, "end", "rowReward.", 0, 1e30));
  const json& list = r.List(printers, "printers");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = At("printers", i);
    const json& p = list[i];
    if (!p.is_object()) r.Fail(at, "must be an object");
    const json& cost = r.Member(p, "unlockCost", at);
    if (!cost.is_object()) r.Fail(at + "unlockCost", "must be {\"mantis\", \"exponent\"}");
    double mantis = r.Number(cost, "mantis", at + "unlockCost.", 0, 1e6);
    // Cut to a whole number below: 3.7 gives 3. The lower limit of 0 keeps the cast to an unsigned
    // type valid.
    double exponent = r.Number(cost, "exponent", at + "unlockCost.", 0, 1e6);
    // Braced values are evaluated left to right, so of several bad members the first in this order
    // is reported.
    content.scenes.push_back({r.Text(p, "name", at), r.Text(p, "icon", at),
                              r.Text(p, "currencyIcon", at),
                              static_cast<int>(r.Number(p, "unlockAtLevel", at, 0, 100000)),
                              HugeNumber(mantis, static_cast<std::uint64_t>(exponent))});
  }

  json upgrades = ReadJson(directory / "upgrades.json", r);
  const json& xp = r.Member(upgrades, "experience", "");
  if (!xp.is_object()) r.Fail("experience", "must be an object");
  content.levelUpXPNeeded = r.Number(xp, "LevelUpXPNeeded", "experience.", 1, 1e30);
  content.levelUpXPMultiply = r.Number(xp, "LevelUpXPMultiply", "experience.", 1, 100);
  const json& ulist = r.List(upgrades, "upgrades");
  // List accepts a single entry, so this higher minimum needs its own test. More than three are
  // allowed, and file order is kept.
  if (ulist.size() < 3) r.Fail("upgrades", "needs the three printer upgrades");
  for (std::size_t i = 0; i < ulist.size(); ++i) {
    const std::string at = At("upgrades", i);
    const json& u = ulist[i];
    if (!u.is_object()) r.Fail(at, "must be an object");
    content.upgrades.push_back({r.Text(u, "name", at), r.Text(u, "icon", at),
                                r.Text(u, "description", at), r.Number(u, "baseCost", at, 0, 1e30),
                                r.Number(u, "upgradeMultiply", at, 1, 100),
                                r.Number(u, "offset", at, 0, 1e30),
                                static_cast<int>(r.Number(u, "maxUpgrade", at, 2, 10000))});
  }

  json bonuses = ReadJson(directory / "bonuses.json", r);
  const json& blist = r.List(bonuses, "bonuses");
  for (std::size_t i = 0; i < blist.size(); ++i) {
    const std::string at = At("bonuses", i);
    const json& b = blist[i];
    if (!b.is_object()) r.Fail(at, "must be an object");
    BonusTemplate t;
    t.BonusId = r.Text(b, "BonusId", at);
    t.PopUpTitle = r.Text(b, "PopUpTitle", at);
    t.PopupImage = r.Text(b, "PopupImage", at);
    t.CircleBonusImage = r.Text(b, "CircleBonusImage", at);
    t.popUpDescription = r.Text(b, "popUpDescription", at);
    t.BonusDuration = static_cast<float>(r.Number(b, "BonusDuration", at, 0, 86400));
    t.Odds = static_cast<float>(r.Number(b, "Odds", at, 0, 1e6));
    t.RequireAd = r.Flag(b, "RequireAd", at);
    t.AlwaysShowConfirmPopup = r.Flag(b, "AlwaysShowConfirmPopup", at);
    t.CircleBonus = r.Flag(b, "CircleBonus", at);
    t.HasCircleForm = t.CircleBonus;  // the scheduler's older name for the same switch
    content.bonuses.push_back(std::move(t));
  }
  return content;
}

// Copies the level-up values and upgrades; the row rewards, scenes and bonuses in [content] are
// not applied here.
void ApplyEconomy(const EconomyContent& content, EconomySettings& settings) {
  settings.LevelUpXPNeeded = content.levelUpXPNeeded;
  settings.LevelUpXPMultiply = content.levelUpXPMultiply;
  // Emptied first, so a second call replaces the upgrades instead of adding them again.
  settings.Upgrades.clear();
  for (const UpgradeData& data : content.upgrades) {
    UpgradeSetting upgrade;
    upgrade.Name = data.name;
    upgrade.Icon = data.icon;
    upgrade.Description = data.description;
    upgrade.BaseCost = data.baseCost;
    upgrade.UpgradeMultiply = data.upgradeMultiply;
    upgrade.Offset = data.offset;
    upgrade.MaxUpgrade = data.maxUpgrade;
    settings.Upgrades.push_back(std::move(upgrade));
  }
}

std::vector<std::shared_ptr<IdleScene>> BuildScenes(const EconomyContent& content) {
  std::vector<std::shared_ptr<IdleScene>> scenes;
  int index = 0;
  for (const SceneData& data : content.scenes) {
    auto scene = std::make_shared<PrinterScene>();
    scene->Name = data.name;
    scene->Icon = data.icon;
    scene->CurrencyIcon = data.currencyIcon;
    scene->UnlockAtLevel = data.unlockAtLevel;
    scene->UnlockCost = data.unlockCost;
    // Follows the order in printers.json, starting at 0, so moving an entry in the file changes
    // its scene's index.
    scene->SceneIndex = index++;
    scenes.push_back(std::move(scene));
  }
  return scenes;
}
