// Stores the component with its host's form in a form file, in both of the VCL's forms (a
// binary .dfm and its text form), and loads it back into a new form of the stored class.
// Usage: store_in_form [FOLDER]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <faxbridge/OvWinFax.h>
#include <vcl/Classes.h>

// The host's form: a component class published with a NewInstance, so a read can make one.
class THostForm : public vcl::TComponent {
 public:
  static const vcl::TClassInfo StaticClassInfo;
  const vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
  using TComponent::TComponent;
};
constinit const vcl::TClassInfo THostForm::StaticClassInfo{
    "THostForm", &vcl::TComponent::StaticClassInfo, {}, vcl::NewInstanceOf<THostForm>};

int StoreAndLoad(int argc, char** argv) {
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
  const std::string dfm = (folder / "Main.dfm").string();
  const std::string text = (folder / "Main.txt").string();
  // The classes a stored form creates are registered explicitly.
  vcl::RegisterClasses({&THostForm::StaticClassInfo, &faxbridge::TovWinFax::StaticClassInfo});

  {
    THostForm form(nullptr);
    form.SetName("Form1");
    auto* fax = new faxbridge::TovWinFax(&form);  // the form owns it
    fax->SetName("ovWinFax1");
    fax->SetFaxNo("555-01-23");
    fax->SetMode(faxbridge::TfxMode::BFT);
    fax->SetHighResolution(true);
    fax->CoverPageText()->Add("Dear customer,");
    vcl::WriteComponentResFile(dfm, &form);
    vcl::TFileStream out(text, vcl::fmCreate);
    out.WriteComponentText(&form);
  }
  {
    std::ifstream shown(text);
    std::cout << shown.rdbuf();
  }

  // nullptr: a new form of the stored, registered class.
  std::unique_ptr<vcl::TComponent> loaded(vcl::ReadComponentResFile(dfm, nullptr));
  auto* fax = dynamic_cast<faxbridge::TovWinFax*>(loaded->FindComponent("ovWinFax1"));
  if (fax == nullptr || fax->FaxNo() != "555-01-23" || fax->Mode() != faxbridge::TfxMode::BFT ||
      !fax->HighResolution() || fax->CoverPageText()->Count() != 1 ||
      fax->CoverPageText()->Strings(0) != "Dear customer,") {
    std::fprintf(stderr, "store_in_form: the form did not load back as stored\n");
    return 1;
  }
  std::printf("%s (%s) holds %s, fax number %s\n", loaded->Name().c_str(), loaded->ClassName(),
              fax->Name().c_str(), fax->FaxNo().c_str());

  // The text form, read into an existing form.
  THostForm again(nullptr);
  {
    vcl::TFileStream in(text, vcl::fmOpenRead);  // closed at the end of the block
    in.ReadComponentText(&again);
  }
  std::printf("the text form loads too: %s\n",
              again.FindComponent("ovWinFax1") != nullptr ? "yes" : "no");
  std::error_code error;
  std::filesystem::remove(dfm, error);
  std::filesystem::remove(text, error);
  return again.FindComponent("ovWinFax1") != nullptr ? 0 : 1;
}

int main(int argc, char** argv) {
  try {
    return StoreAndLoad(argc, argv);
  } catch (const std::exception& e) {  // a file that cannot be written or read back
    std::fprintf(stderr, "store_in_form: %s\n", e.what());
    return 1;
  }
}
