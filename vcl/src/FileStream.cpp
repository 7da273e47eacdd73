/*
 * Implements a stream over a C FILE opened in binary mode. The constructor either gets an open
 * file or throws, so the other methods use the handle without checking it. Reads and writes share
 * one file position.
 */
#include <vcl/Streams.h>

namespace vcl {

TFileStream::TFileStream(const AnsiString& fileName, std::uint16_t mode) : file_name_(fileName) {
  // All the bits of fmCreate must be set, since other modes may share some of them.
  const bool create = (mode & fmCreate) == fmCreate;
  // Creating empties an existing file; "r+b" needs the file to exist and keeps its contents.
  const char* how = create ? "w+b" : (mode & 3) == fmOpenRead ? "rb" : "r+b";
  file_ = std::fopen(fileName.c_str(), how);
  if (file_ == nullptr) {
    if (create) throw EFCreateError("Cannot create file \"" + fileName + "\"");
    throw EFOpenError("Cannot open file \"" + fileName + "\"");
  }
}

TFileStream::~TFileStream() { std::fclose(file_); }

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  std::fseek(file_, 0, SEEK_CUR);  // a read may follow a write
  return std::fread(buffer, 1, count, file_);
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  std::fseek(file_, 0, SEEK_CUR);  // a write may follow a read
  return std::fwrite(buffer, 1, count, file_);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  if (std::fseek(file_, static_cast<long>(offset), whence) != 0)
    throw EStreamError("Cannot seek in file \"" + file_name_ + "\"");
  return std::ftell(file_);
}

}  // namespace vcl
