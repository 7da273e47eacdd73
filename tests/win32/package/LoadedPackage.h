// The package module as a designer host loads it: LoadLibrary from the folder of the modules,
// which is this program's own folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// The folder this program runs from, with a trailing backslash.
inline std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n == MAX_PATH) throw std::runtime_error("GetModuleFileNameA failed");
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

inline std::string ModulePath(const char* file) { return ProgramFolder() + file; }

// A module loaded by LoadLibrary for the life of the object.
class LoadedModule {
 public:
  explicit LoadedModule(const char* file) : handle_(LoadLibraryA(ModulePath(file).c_str())) {
    if (handle_ == nullptr)
      throw std::runtime_error(std::string("LoadLibrary ") + file + " failed, error " +
                               std::to_string(GetLastError()));
  }
  ~LoadedModule() { Free(); }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  HMODULE Handle() const { return handle_; }
  // Unloads it now; true when FreeLibrary succeeded.
  bool Free() {
    const bool freed = handle_ != nullptr && FreeLibrary(handle_) != FALSE;
    handle_ = nullptr;
    return freed;
  }

 private:
  HMODULE handle_;
};

// A resource's bytes through FindResource / LoadResource; throws when it is missing.
inline std::vector<std::uint8_t> ResourceBytes(HMODULE module, const char* name, LPCSTR type) {
  HRSRC info = FindResourceA(module, name, type);
  if (info == nullptr) throw std::runtime_error(std::string("no resource ") + name);
  HGLOBAL handle = LoadResource(module, info);
  const auto* data = static_cast<const std::uint8_t*>(handle ? LockResource(handle) : nullptr);
  if (data == nullptr) throw std::runtime_error(std::string("cannot load resource ") + name);
  return {data, data + SizeofResource(module, info)};
}

}  // namespace testing_support
