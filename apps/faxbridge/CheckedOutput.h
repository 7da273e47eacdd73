// Output the user asked for, whose failure to be written is noticed: a message and exit status 1.
#pragma once

#include <cstdio>
#include <streambuf>
#include <string>
#include <string_view>

namespace faxbridge_cli {

// Bytes to a C stream, keeping the first failure to write or flush them.
class CheckedOutput final : public std::streambuf {
 public:
  // owned: the stream is closed with the object (when Close has not closed it).
  CheckedOutput(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
  ~CheckedOutput() override;
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  void Write(std::string_view bytes);
  // Flushes what is written; why a write or flush failed, empty when none did.
  std::string Fault();
  // Flushes and closes an owned stream; the same.
  std::string Close();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool Check(bool ok);

  std::FILE* file_;
  bool owned_;
  int error_ = 0;
};

// Flushes standard output. When anything written to it was lost from a run that succeeded: a
// message on standard error and the exit status 1 (a run that failed has said why already).
int StandardOutputChecked(int status);

}  // namespace faxbridge_cli
