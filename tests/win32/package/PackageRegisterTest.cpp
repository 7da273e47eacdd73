// A designer host's session with the loaded package: the exported Register fills the host's
// registry. This program links vcl40 as the package does, so both use vcl40's one registry and
// its type and class infos, by address.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <faxbridge/PackageIdentity.h>
#include <vcl/DesignEditors.h>
#include <vcl/DesignIntf.h>
#include <vcl/Dialogs.h>

#include "LoadedPackage.h"
#include "RecordingRegistry.h"

namespace {

using testing_support::LoadedModule;

class PackageRegister : public ::testing::Test {
 protected:
  PackageRegister() {
    using Procedure = void (*)();
    auto address = GetProcAddress(package_.Handle(),
                                  std::string(faxbridge::PackageIdentity().RegisterExport).c_str());
    if (address == nullptr) throw std::runtime_error("Register is not exported");
    reinterpret_cast<Procedure>(reinterpret_cast<void*>(address))();
  }
  ~PackageRegister() override { vcl::SetOpenDialogHandler({}); }

  // The package's own TovWinFax class info, exported as every symbol of the module is.
  const vcl::TClassInfo* PackagesTovWinFax() {
    return reinterpret_cast<const vcl::TClassInfo*>(reinterpret_cast<void*>(
        GetProcAddress(package_.Handle(), "_ZN9faxbridge9TovWinFax15StaticClassInfoE")));
  }

  testing_support::RecordingRegistry registry_;
  vcl::TDesignerRegistryScope scope_{registry_};
  LoadedModule package_{"faxbridge.dll"};
};

// The calls as the host's registry sees them, each once (the registry keeps one entry for a
// call made twice).
TEST_F(PackageRegister, MakesEachOfTheThreeRegistrationsOnce) {
  EXPECT_EQ(registry_.Calls(),
            (std::vector<std::string>{
                "RegisterComponents OVLS TovWinFax",
                "RegisterPropertyEditor AnsiString TovWinFax CoverPage TCoverPageProperty",
                "RegisterPropertyEditor AnsiString TovWinFax Attachment TAttachmentProperty",
            }));
}

TEST_F(PackageRegister, FillsTheHostsRegistryWithTheThreeRegistrations) {
  const vcl::TClassInfo* fax = PackagesTovWinFax();
  ASSERT_NE(fax, nullptr);
  ASSERT_EQ(registry_.Pages().size(), 1u);
  EXPECT_EQ(registry_.Pages()[0].Name, "OVLS");
  EXPECT_EQ(registry_.Pages()[0].Classes, std::vector<const vcl::TClassInfo*>{fax});
  EXPECT_STREQ(fax->Name, "TovWinFax");

  const auto& editors = registry_.PropertyEditors();
  ASSERT_EQ(editors.size(), 2u);
  const std::pair<const char*, const char*> expected[] = {
      {"CoverPage", "TCoverPageProperty"},
      {"Attachment", "TAttachmentProperty"},
  };
  for (std::size_t i = 0; i < editors.size(); ++i) {
    EXPECT_EQ(editors[i].PropertyType, &vcl::kAnsiStringType) << "vcl40's string type";
    EXPECT_EQ(editors[i].ComponentClass, fax);
    EXPECT_EQ(editors[i].PropertyName, expected[i].first);
    ASSERT_NE(editors[i].EditorClass, nullptr);
    EXPECT_STREQ(editors[i].EditorClass->Name, expected[i].second);
    EXPECT_EQ(editors[i].EditorClass->Parent, &vcl::TStringProperty::StaticClassInfo);
  }
}

// The host makes the component from the palette and edits it with the package's editors; the
// file dialog's answer and its failure cross from this program through vcl40 and the package.
TEST_F(PackageRegister, HostEditsTheComponentWithThePackagesEditors) {
  const vcl::TClassInfo* fax = registry_.Pages().at(0).Classes.at(0);
  std::unique_ptr<vcl::TComponent> component(fax->NewInstance(nullptr));
  ASSERT_NE(component, nullptr);

  std::unique_ptr<vcl::TPropertyEditor> coverPage;
  for (auto& editor : vcl::GetComponentProperties(*component))
    if (editor->GetName() == "CoverPage") coverPage = std::move(editor);
  ASSERT_NE(coverPage, nullptr);
  EXPECT_EQ(coverPage->GetAttributes(),
            vcl::TPropertyAttributes{vcl::TPropertyAttribute::paDialog});

  vcl::SetOpenDialogHandler([](const vcl::TOpenDialog& dialog) -> std::optional<vcl::AnsiString> {
    EXPECT_EQ(dialog.Filter(), "CoverPages (*.CVP)|*.CVP|All Files (*.*)|*.*");
    return "C:\\Faxes\\COVER.CVP";
  });
  coverPage->Edit();
  EXPECT_EQ(coverPage->GetValue(), "c:\\faxes\\cover.cvp");

  vcl::SetOpenDialogHandler([](const vcl::TOpenDialog&) -> std::optional<vcl::AnsiString> {
    throw std::runtime_error("the dialog failed");
  });
  EXPECT_THROW(coverPage->Edit(), std::runtime_error);
  EXPECT_EQ(coverPage->GetValue(), "c:\\faxes\\cover.cvp");
}

}  // namespace
