// The three modules: what each imports of the others, and that loading and unloading the
// package brings its required modules with it and takes them away again.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoadedPackage.h"

namespace {

using testing_support::LoadedModule;

// The modules a loaded image imports, in the order of its import table, in lower case.
std::vector<std::string> Imports(HMODULE module) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> names;
  for (auto* entry =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    std::string name = reinterpret_cast<const char*>(base + entry->Name);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    names.push_back(name);
  }
  return names;
}

// Of those, the modules of ours.
std::vector<std::string> OurImports(HMODULE module) {
  std::vector<std::string> ours;
  for (const std::string& name : Imports(module))
    if (name == "vcl40.dll" || name == "vclx40.dll" || name == "faxbridge.dll")
      ours.push_back(name);
  return ours;
}

TEST(PackageModules, EachImportsTheModulesItRequiresNearestFirst) {
  LoadedModule package("faxbridge.dll");
  const struct {
    const char* module;
    std::vector<std::string> imports;
  } cases[] = {
      {"faxbridge.dll", {"vclx40.dll", "vcl40.dll"}},
      {"vclx40.dll", {"vcl40.dll"}},
      {"vcl40.dll", {}},
  };
  for (const auto& c : cases) {
    HMODULE module = GetModuleHandleA(c.module);
    ASSERT_NE(module, nullptr) << c.module << " is loaded with the package";
    EXPECT_EQ(OurImports(module), c.imports) << c.module;
  }
}

TEST(PackageModules, UnloadingThePackageUnloadsWhatItBroughtIn) {
  ASSERT_EQ(GetModuleHandleA("vclx40.dll"), nullptr) << "this program links vcl40 alone";
  LoadedModule package("faxbridge.dll");
  EXPECT_NE(GetModuleHandleA("vclx40.dll"), nullptr);
  EXPECT_TRUE(package.Free());
  EXPECT_EQ(GetModuleHandleA("faxbridge.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleA("vclx40.dll"), nullptr);
  EXPECT_NE(GetModuleHandleA("vcl40.dll"), nullptr) << "still linked by this program";
}

}  // namespace
