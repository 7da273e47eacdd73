// RCDATA resources, looked up in the module that holds this library and then in the program.
#include <windows.h>

#include <vcl/backend/Platform.h>

namespace vcl::platform {

namespace {
constinit const char kAnchor = 0;  // an address inside this module

std::optional<std::span<const std::uint8_t>> FindIn(HMODULE module, const AnsiString& name) {
  HRSRC info = FindResourceA(module, name.c_str(), RT_RCDATA);
  if (info == nullptr) return std::nullopt;
  HGLOBAL handle = LoadResource(module, info);
  const void* data = handle != nullptr ? LockResource(handle) : nullptr;
  if (data == nullptr) return std::nullopt;
  return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data),
                                       SizeofResource(module, info));
}
}  // namespace

std::optional<std::span<const std::uint8_t>> FindRcData(const AnsiString& name) {
  HMODULE own = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      &kAnchor, &own);
  HMODULE program = GetModuleHandleA(nullptr);
  for (HMODULE module : {own, program}) {
    if (module == nullptr) continue;
    if (auto data = FindIn(module, name)) return data;
  }
  return std::nullopt;
}

}  // namespace vcl::platform
