#include "JobDocuments.h"

#include <system_error>
#include <variant>

#include <delivery/Translation.h>

#include <winfax/NewFile.h>

namespace faxbridge_cli {
namespace {

// Names tried for a copy: 1-NAME, 2-NAME, ...
constexpr int kMaxCopyNames = 10000;

bool IsAttach(const std::string& text) {
  const std::optional<winfax::Command> command = winfax::ParseCommand(text);
  return command && std::holds_alternative<winfax::AttachCommand>(*command);
}

// The copy of `bytes` in the folder, under a name of its own ending in `name`; its path.
std::filesystem::path WriteCopy(const std::filesystem::path& folder, const std::string& name,
                                const std::string& bytes) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot make " + folder.string() + ": " + error.message());
  for (int n = 1; n <= kMaxCopyNames; ++n) {
    const std::filesystem::path copy = folder / (std::to_string(n) + "-" + name);
    error = winfax::WriteNewFile(copy, bytes);
    if (!error) return copy;
    if (error != std::errc::file_exists)
      throw std::runtime_error("cannot write " + copy.string() + ": " + error.message());
  }
  throw std::runtime_error("no free name for a copy of " + name + " in " + folder.string());
}

}  // namespace

std::filesystem::path DocumentsFolder(const std::filesystem::path& outbox) {
  return outbox / "documents";
}

std::string KeepJobDocuments(winfax::FaxJob& job, const std::filesystem::path& outbox,
                             std::time_t now) {
  // A job without attachment or cover page may still turn cover page only (SendFaxUI comes
  // after its settings): that much is left to the delivery.
  winfax::FaxJob judged = job;
  if (!judged.attachment && !judged.coverPage) judged.coverPageOnly = true;
  delivery::TranslationOptions options;
  options.Now = now;
  delivery::Translation translation;
  try {
    translation = delivery::Translate(judged, options);
  } catch (const delivery::TranslationError& e) {
    return std::string("the job could never be delivered: ") + e.what();
  }
  if (!translation.Attachment) return {};

  std::filesystem::path copy;
  try {
    const std::string name = std::filesystem::path(*job.attachment).filename().string();
    copy = WriteCopy(DocumentsFolder(outbox), name.empty() ? "attachment" : name,
                     translation.Attachment->Bytes);
  } catch (const std::exception& e) {
    return std::string("the outbox cannot keep the attachment: ") + e.what();
  }
  const std::string copyName = std::filesystem::absolute(copy).string();
  if (copyName.find('"') != std::string::npos) {
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    return "the outbox cannot keep the attachment: a double quote in " + copyName;
  }
  // The stored job is read back from its commands: its attach command names the copy.
  for (std::string& text : job.commands)
    if (IsAttach(text)) text = "attach(\"" + copyName + "\")";
  job.attachment = copyName;
  return {};
}

void DropJobDocuments(const winfax::FaxJob& job, const std::filesystem::path& outbox) {
  if (!job.attachment) return;
  const std::filesystem::path file(*job.attachment);
  std::error_code error;
  if (std::filesystem::equivalent(file.parent_path(), DocumentsFolder(outbox), error))
    std::filesystem::remove(file, error);
}

}  // namespace faxbridge_cli
