// Streams of bytes: in memory, in a file, in a resource of the program. Included by
// <vcl/Classes.h>.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include <vcl/SysUtils.h>

namespace vcl {

class TComponent;

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// Errors of reading and writing components and form files.
class EFilerError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EReadError : public EFilerError {
 public:
  using EFilerError::EFilerError;
};
class EWriteError : public EFilerError {
 public:
  using EFilerError::EFilerError;
};
class EClassNotFound : public EFilerError {
 public:
  using EFilerError::EFilerError;
};
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// Where Seek counts from.
enum class TSeekOrigin : std::uint8_t { soBeginning, soCurrent, soEnd };

// A stream of bytes with a position.
class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes at the position; returns how many it read.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  // Writes count bytes at the position; returns how many it wrote.
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  // Moves the position; returns the new one.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  // The position.
  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  // The size in bytes.
  virtual std::int64_t Size();

  // Read and Write for exactly count bytes: EReadError and EWriteError otherwise.
  void ReadBuffer(void* buffer, std::size_t count);
  void WriteBuffer(const void* buffer, std::size_t count);
  // Copies count bytes from source's position; count 0 copies all of source from its start.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);

  // A component with the components inside it, in the binary form (signature "TPF0").
  void WriteComponent(const TComponent* instance);
  // Reads one into instance, or into a new component of the stored class when instance is null
  // (the class must be registered). A failed read changes nothing: instance is left as it was.
  TComponent* ReadComponent(TComponent* instance);

  // The same in the text form ("object Name: TClass ... end"); errors name the line and column.
  void WriteComponentText(const TComponent* instance);
  TComponent* ReadComponentText(TComponent* instance);

  // The same inside the resource header of a binary form file (.dfm).
  void WriteComponentRes(const AnsiString& resName, const TComponent* instance);
  TComponent* ReadComponentRes(TComponent* instance);
  // Writes the resource header with a place-holder size and returns where the size goes.
  void WriteResourceHeader(const AnsiString& resName, std::int64_t& fixupInfo);
  // Writes the size of what follows the header, up to the position.
  void FixupResourceHeader(std::int64_t fixupInfo);
  // Reads and checks the resource header; returns the size of the stream it announces.
  std::uint32_t ReadResHeader();
};

// A stream over bytes in memory.
class TCustomMemoryStream : public TStream {
 public:
  std::size_t Read(void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // The size of the contents, and the contents.
  std::int64_t Size() override { return static_cast<std::int64_t>(size_); }
  const std::uint8_t* Memory() const { return memory_; }

  // Writes the contents to stream, to a file.
  void SaveToStream(TStream& stream);
  // Writes the contents to a file.
  void SaveToFile(const AnsiString& fileName);

 protected:
  // Points the stream at size bytes of memory.
  void SetPointer(const std::uint8_t* memory, std::size_t size);

  // The position in the contents.
  std::size_t position_ = 0;

 private:
  const std::uint8_t* memory_ = nullptr;
  std::size_t size_ = 0;
};

// A growing stream in memory.
class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;

  std::size_t Write(const void* buffer, std::size_t count) override;
  // Sets the size, keeping what fits; Clear empties the stream.
  void SetSize(std::int64_t size);
  // Empties the stream.
  void Clear();
  // Replace the contents (the position goes to 0).
  void LoadFromStream(TStream& stream);
  // Replaces the contents with a file's.
  void LoadFromFile(const AnsiString& fileName);

 private:
  std::vector<std::uint8_t> data_;
};

// Bytes in memory that the stream reads without owning or copying them: they must outlive it.
// Writing is an EStreamError.
class TReadOnlyMemoryStream : public TCustomMemoryStream {
 public:
  // Reads data, which must outlive the stream.
  explicit TReadOnlyMemoryStream(std::span<const std::uint8_t> data);
  std::size_t Write(const void* buffer, std::size_t count) override;
};

// Opening modes of TFileStream.
inline constexpr std::uint16_t fmCreate = 0xFF00;
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;

// A file, opened for the life of the stream. EFCreateError or EFOpenError when it cannot be.
class TFileStream : public TStream {
 public:
  // Opens fileName in mode (fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite).
  TFileStream(const AnsiString& fileName, std::uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  // The name of the file.
  const AnsiString& FileName() const { return file_name_; }

 private:
  AnsiString file_name_;
  std::FILE* file_ = nullptr;
};

// A compiled-in resource: a name and its bytes.
struct TResourceEntry {
  // The resource's name and bytes.
  const char* Name;
  std::span<const std::uint8_t> Data;
};

// Makes a table of compiled-in resources known to TResourceStream, by an explicit call (the
// table must outlive its use). Calling it again with the same table changes nothing.
void RegisterResources(std::span<const TResourceEntry> table);

// The read-only bytes of a resource of the program, found by name (case-insensitively): first
// among the compiled-in tables, then among the platform's resources (RCDATA on Windows).
// EResNotFound when there is none.
class TResourceStream : public TReadOnlyMemoryStream {
 public:
  // The resource resName.
  explicit TResourceStream(const AnsiString& resName);
  // True when a resource of that name exists.
  static bool Exists(const AnsiString& resName);
};

// Reads the form kept as the resource resName (in the binary or the text form) into instance,
// as a component being built reads its own layout: on failure the components it created are
// deleted and the error passes on. False when there is no such resource.
bool InitComponentRes(const AnsiString& resName, TComponent* instance);
// The same as a whole read (like TStream::ReadComponent): a failed read leaves instance as it
// was. EResNotFound when there is no such resource.
TComponent* ReadComponentRes(const AnsiString& resName, TComponent* instance);

// Whole files through a stream, with the resource header: the binary .dfm of the VCL's tools.
void WriteComponentResFile(const AnsiString& fileName, const TComponent* instance);
TComponent* ReadComponentResFile(const AnsiString& fileName, TComponent* instance);

}  // namespace vcl
