#include "CommandLineFaults.h"

#include <algorithm>
#include <vector>

namespace faxbridge_cli {

namespace {

// How far typed is from a name, as git weighs a typo: two letters swapped cost nothing, a
// letter changed 2, a letter left out 1, a letter too many 3; a name typed only in part is 0.
std::size_t TypoDistance(const std::string& typed, const std::string& name) {
  if (!typed.empty() && name.starts_with(typed)) return 0;
  constexpr std::size_t kSwap = 0, kChange = 2, kLeftOut = 1, kTooMany = 3;
  // rows[i][j]: typed's first i letters made into name's first j.
  std::vector<std::vector<std::size_t>> rows(typed.size() + 1,
                                             std::vector<std::size_t>(name.size() + 1));
  for (std::size_t j = 0; j <= name.size(); ++j) rows[0][j] = j * kLeftOut;
  for (std::size_t i = 1; i <= typed.size(); ++i) {
    rows[i][0] = i * kTooMany;
    for (std::size_t j = 1; j <= name.size(); ++j) {
      std::size_t best = rows[i - 1][j - 1] + (typed[i - 1] == name[j - 1] ? 0 : kChange);
      best = std::min({best, rows[i][j - 1] + kLeftOut, rows[i - 1][j] + kTooMany});
      if (i > 1 && j > 1 && typed[i - 1] == name[j - 2] && typed[i - 2] == name[j - 1])
        best = std::min(best, rows[i - 2][j - 2] + kSwap);
      rows[i][j] = best;
    }
  }
  return rows[typed.size()][name.size()];
}

// The nearest of names is suggested when its distance is below this (git's threshold).
constexpr std::size_t kNearEnough = 6;

// A subcommand a user is shown: one kept for old command lines has no group and is not.
bool IsListed(const CLI::App& sub) { return !sub.get_group().empty(); }

// The subcommands that command lists, in its order, as "a, b, c".
std::string SubcommandList(const CLI::App& command) {
  std::string list;
  for (const CLI::App* sub : command.get_subcommands({}))
    if (IsListed(*sub)) list += (list.empty() ? "" : ", ") + sub->get_name();
  return list;
}

// "--bogus is not an option of faxbridge" with the options there are.
std::string NoSuchOption(const CLI::App& command, const std::string& name) {
  std::string list;
  for (const CLI::Option* option : command.get_options()) {
    std::string names = option->get_name(false, true);  // "-h,--help" as "-h/--help"
    std::replace(names.begin(), names.end(), ',', '/');
    list += (list.empty() ? "" : ", ") + names;
  }
  const std::string path = command.get_parent() ? "faxbridge " + command.get_name() : "faxbridge";
  return name + " is not an option of " + path + " (before a subcommand: " + list + ")";
}

// The fault of the subcommand names on the command line (each level's first word not an
// option) and of the options before them, before the parser says less.
std::optional<std::string> SubcommandFault(const CLI::App& app, int argc, char** argv) {
  const CLI::App* level = &app;
  for (int i = 1; i < argc && !level->get_subcommands({}).empty(); ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") return std::nullopt;
    if (arg.starts_with("-")) {
      const std::string name = arg.substr(0, arg.find('='));
      if (!level->get_option_no_throw(name)) return NoSuchOption(*level, name);
      continue;
    }
    const CLI::App* sub = nullptr;
    for (const CLI::App* candidate : level->get_subcommands({}))
      if (candidate->get_name() == arg) sub = candidate;
    if (!sub) return NoSuchSubcommand(*level, arg);
    level = sub;
  }
  if (level != &app && level->get_subcommands({}).empty()) return std::nullopt;
  if (level->get_name() == "help" || level->get_name() == "version") return std::nullopt;
  return NoSuchSubcommand(*level, "");
}

// A flag given an empty value ("--high-resolution="), which the parser would take as on: like
// any value that is not a Boolean, a usage error.
std::optional<std::string> EmptyFlagValue(const CLI::App& app, int argc, char** argv) {
  std::vector<const CLI::App*> levels = {&app};
  std::vector<std::string> flags;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    for (const CLI::Option* option : levels[i]->get_options())
      if (option->get_expected_max() == 0)
        for (const std::string& name : option->get_lnames()) flags.push_back("--" + name + "=");
    for (const CLI::App* sub : levels[i]->get_subcommands({})) levels.push_back(sub);
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    for (const std::string& flag : flags)
      if (arg == flag)
        return flag.substr(0, flag.size() - 1) +
               ": expected a Boolean (true, false, 1, 0, yes, no, on, off), not an empty value";
  }
  return std::nullopt;
}

}  // namespace

std::string NoSuchSubcommand(const CLI::App& command, const std::string& name) {
  std::string nearest;
  std::size_t distance = kNearEnough;
  for (const CLI::App* sub : command.get_subcommands({})) {
    if (!IsListed(*sub)) continue;
    if (const std::size_t d = TypoDistance(name, sub->get_name()); d < distance) {
      distance = d;
      nearest = sub->get_name();
    }
  }
  const std::string path = command.get_parent() ? "faxbridge " + command.get_name() : "faxbridge";
  const std::string list = SubcommandList(command);
  if (name.empty()) return path + " needs a subcommand: " + list;
  return "\"" + name + "\" is not a subcommand of " + path +
         (nearest.empty() ? "." : "; did you mean \"" + nearest + "\"?") +
         " The subcommands: " + list;
}

std::optional<std::string> CommandLineFault(const CLI::App& app, int argc, char** argv) {
  if (auto fault = SubcommandFault(app, argc, argv)) return fault;
  return EmptyFlagValue(app, argc, argv);
}

}  // namespace faxbridge_cli
