// faxbridge form show, form convert and form edit: the component stored in a form file.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace faxbridge_cli {

class FormCommands {
 public:
  explicit FormCommands(CLI::App& app);  // adds form and its subcommands
  // The exit status; nullopt when form was not chosen.
  std::optional<int> Run();

 private:
  CLI::App* show_ = nullptr;
  CLI::App* convert_ = nullptr;
  CLI::App* edit_ = nullptr;
  CLI::Option* value_ = nullptr;
  std::string show_file_, convert_in_, convert_out_;
  std::string edit_file_, edit_component_, edit_property_, edit_value_;
};

}  // namespace faxbridge_cli
