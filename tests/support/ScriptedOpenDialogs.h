// Answers file-open dialogs from a script, in place of the platform's, and records each one.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <vcl/Dialogs.h>

namespace testing_support {

class ScriptedOpenDialogs {
 public:
  // What a dialog was shown with.
  struct Shown {
    std::string filter;
    std::string fileName;
  };
  // An answer: the path chosen, a cancel, or a failure of the dialog.
  struct Answer {
    std::optional<std::string> path;
    bool fails = false;
    static Answer Choose(std::string p) { return {std::move(p)}; }
    static Answer Cancel() { return {}; }
    static Answer Fail() { return {std::nullopt, true}; }
  };

  // A dialog beyond the answers is cancelled.
  explicit ScriptedOpenDialogs(std::vector<Answer> answers) : answers_(std::move(answers)) {
    vcl::SetOpenDialogHandler([this](const vcl::TOpenDialog& d) -> std::optional<std::string> {
      shown.push_back({d.Filter(), d.FileName()});
      if (shown.size() > answers_.size()) return std::nullopt;
      const Answer& a = answers_[shown.size() - 1];
      if (a.fails) throw std::runtime_error("the dialog failed");
      return a.path;
    });
  }
  ~ScriptedOpenDialogs() { vcl::SetOpenDialogHandler({}); }
  ScriptedOpenDialogs(const ScriptedOpenDialogs&) = delete;
  ScriptedOpenDialogs& operator=(const ScriptedOpenDialogs&) = delete;

  std::vector<Shown> shown;

 private:
  std::vector<Answer> answers_;
};

}  // namespace testing_support
