/*
 * Passes stream output to a C stream and remembers the first error; later writes are then dropped,
 * and Fault or Close puts the error into words. No put area is set up, so what an ostream inserts
 * arrives in overflow or xsputn and goes on through Write.
 */
#include "CheckedOutput.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "Commands.h"

namespace faxbridge_cli {

namespace {
std::string Reason(int error) { return error != 0 ? std::strerror(error) : "the write failed"; }
}  // namespace

CheckedOutput::~CheckedOutput() {
  if (owned_ && file_ != nullptr) std::fclose(file_);
}

bool CheckedOutput::Check(bool ok) {
  // EIO stands in where the C library left errno at 0, since an error_ of 0 means that nothing
  // failed.
  if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
  return ok;
}

void CheckedOutput::Write(std::string_view bytes) {
  if (bytes.empty() || error_ != 0) return;
  errno = 0;
  Check(std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size());
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
  // Called with eof there is no byte to write; the answer must differ from eof, which would mean
  // failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  Write(std::string_view(&byte, 1));
  return error_ == 0 ? c : traits_type::eof();
}

std::streamsize CheckedOutput::xsputn(const char* s, std::streamsize n) {
  Write(std::string_view(s, static_cast<size_t>(n)));
  return error_ == 0 ? n : 0;
}

int CheckedOutput::sync() {
  if (error_ == 0) {
    errno = 0;
    Check(std::fflush(file_) == 0);
  }
  return error_ == 0 ? 0 : -1;
}

std::string CheckedOutput::Fault() {
  sync();
  return error_ == 0 ? std::string() : Reason(error_);
}

std::string CheckedOutput::Close() {
  sync();
  if (owned_ && file_ != nullptr) {
    errno = 0;
    Check(std::fclose(file_) == 0);
    file_ = nullptr;
  }
  return error_ == 0 ? std::string() : Reason(error_);
}

int StandardOutputChecked(int status) {
  if (status != kExitDone) return status;
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  // Kept at once, before another call can change errno.
  const int error = errno;
  // ferror also catches a write that failed earlier, when the buffer was emptied during the run.
  if (std::cout && flushed && std::ferror(stdout) == 0) return status;
  std::fprintf(stderr, "faxbridge: cannot write standard output: %s\n", Reason(error).c_str());
  return kExitStepFailed;
}

}  // namespace faxbridge_cli
