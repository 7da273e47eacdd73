// A document's first page imaged by Ghostscript (gs, from PATH) in a private folder: the
// document is the server's and is read with -dSAFER; a run that does not end within a minute
// is ended.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "FirstPageImage.h"

extern char** environ;

namespace faxbridge_cli {
namespace {

constexpr auto kMaxImaging = std::chrono::seconds(60);

// A folder of our own (mode 700) removed with what it holds when the object goes.
class PrivateFolder {
 public:
  // mkdtemp replaces the X's in the string itself, so path_ takes the pattern only afterwards. On
  // failure path_ stays empty, which ImageFirstPage tests and the destructor skips.
  PrivateFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "faxbridge-page-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

// Writes the bytes to a file, runs gs on it, waits, and returns the contents of the TIFF it made.
// Contents, not a path, since the folder disappears on return. Each nullopt leaves the reason in
// why.
std::optional<std::string> ImageFirstPage(const std::string& bytes, std::string& why) {
  const PrivateFolder folder;
  if (folder.Path().empty()) {
    why = "no private folder to image the page in";
    return std::nullopt;
  }
  const auto document = folder.Path() / "document";
  const auto page = folder.Path() / "page.tif";
  {
    // The inner scope closes the file before gs opens it. The flush makes a failed write, such as
    // on a full disk, show here.
    std::ofstream out(document, std::ios::binary);
    out << bytes;
    if (!out.flush()) {
      why = "cannot write " + document.string();
      return std::nullopt;
    }
  }
  const std::string output = "-sOutputFile=" + page.string();
  std::vector<std::string> words = {"gs",
                                    "-q",
                                    "-dSAFER",
                                    "-dBATCH",
                                    "-dNOPAUSE",
                                    "-sDEVICE=tiffg4",
                                    "-r204x196",
                                    "-dFirstPage=1",
                                    "-dLastPage=1",
                                    output,
                                    document.string()};
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change or go before the spawn.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as input gs cannot wait for the terminal, and its messages do not mix with the
  // command's own output.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "gs", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    why = "Ghostscript (gs) is not installed";
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + kMaxImaging;
  int status = 0;
  for (;;) {
    // With WNOHANG waitpid returns 0 while gs is still running, so the loop can look at the
    // deadline about every 20 ms.
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0) {
      why = "Ghostscript's run was lost";
      return std::nullopt;
    }
    // SIGKILL cannot be ignored, so the blocking wait after it is for a process already ending; it
    // reaps the child before the folder is removed.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      why = "Ghostscript did not image the page within a minute";
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = "Ghostscript could not image the document";
    return std::nullopt;
  }
  std::ifstream in(page, std::ios::binary);
  std::string tiff((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that is missing reads as empty, so this one test covers both no output and an empty
  // one.
  if (tiff.empty()) {
    why = "Ghostscript made no page of the document";
    return std::nullopt;
  }
  return tiff;
}

}  // namespace faxbridge_cli
