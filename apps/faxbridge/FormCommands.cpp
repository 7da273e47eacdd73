/*
 * Adds the form subcommands to the command line and carries them out. Show and convert read a
 * whole file, tell its kind from its first bytes and go through the text form. Edit cuts one
 * object's lines out of that text, reads them into a new component, changes a property through its
 * property editor and puts the rewritten lines back in the same place. The parser fills the
 * members that Run reads, so Run belongs after parsing. A file is written as the last step, so an
 * exception before that leaves it as it was.
 */
#include "FormCommands.h"

#include <iostream>
#include <memory>
#include <regex>
#include <vector>

#include <faxbridge/OvWinFax.h>
#include <vcl/Classes.h>
#include <vcl/DesignEditors.h>
#include <vcl/Dialogs.h>

#include "Commands.h"
#include "ConsoleBoxes.h"
#include "FormFile.h"
#include "UsageError.h"

namespace faxbridge_cli {
namespace {

// Names compare without regard to case, as the VCL compares them.
bool SameName(const std::string& a, const std::string& b) {
  return vcl::UpperCase(a) == vcl::UpperCase(b);
}

// The lines of a text, each with its own line end.
std::vector<std::string> Lines(const std::string& text) {
  // Joining the lines gives back the same text, which RunFormEdit relies on to keep everything
  // outside the edited object unchanged. "A\r\nB" gives "A\r\n" and "B".
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  const std::size_t last = line.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

// The lines [first, last] of the object named name in a form's text.
struct Block {
  std::size_t first = 0, last = 0;
  std::string indent, className;
};

// Takes the first header with the name and then the first "end" at exactly the header's indent.
// The ends of nested objects are indented deeper and so are passed over.
Block FindObject(const std::vector<std::string>& lines, const std::string& name,
                 const std::string& file) {
  const std::regex header(
      "^([ \\t]*)(object|inherited|inline)[ \\t]+([A-Za-z_][A-Za-z0-9_]*)"
      "[ \\t]*:[ \\t]*([A-Za-z_][A-Za-z0-9_]*)",
      std::regex::icase);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_search(lines[i], m, header) || !SameName(m[3].str(), name)) continue;
    Block block{i, i, m[1].str(), m[4].str()};
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      const std::string line = lines[j];
      if (Trimmed(line) == "end" && line.compare(0, block.indent.size(), block.indent) == 0 &&
          line.find_first_not_of(" \t") == block.indent.size()) {
        block.last = j;
        return block;
      }
    }
    // Reached when the named object has no end at its own indent: the search stops there rather
    // than take a later object of the same name.
    break;
  }
  throw UsageError(file + ": no component named " + name);
}

std::string Bytes(vcl::TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()),
                     static_cast<std::size_t>(stream.Size()));
}

// The property editor of a component's property, as the designer makes it.
std::unique_ptr<vcl::TPropertyEditor> EditorOf(vcl::TComponent& component,
                                               const std::string& property) {
  // Collected on the way, so that the message for an unknown property can list those there are.
  std::string names;
  for (auto& editor : vcl::GetComponentProperties(component)) {
    if (SameName(editor->GetName(), property)) return std::move(editor);
    names += (names.empty() ? "" : ", ") + editor->GetName();
  }
  throw UsageError(std::string(component.ClassInfo().Name) + " has no property " + property +
                   " (its properties: " + names + ")");
}

// The object's text read into a new component of its class, edited, and written as text.
std::string EditedObject(const std::string& objectText, const std::string& className,
                         const std::string& property, const std::optional<std::string>& value,
                         const std::string& file) {
  // GetClass finds registered classes, which is why RunFormEdit registers the component's class
  // before it calls this.
  const vcl::TClassInfo* info = vcl::GetClass(className);
  if (!info || !info->NewInstance)
    throw UsageError(file + ": the class " + className + " is not one faxbridge can edit");
  std::unique_ptr<vcl::TComponent> component(info->NewInstance(nullptr));
  try {
    vcl::TReadOnlyMemoryStream in(
        std::span(reinterpret_cast<const std::uint8_t*>(objectText.data()), objectText.size()));
    in.ReadComponentText(component.get());
  } catch (const vcl::Exception& e) {
    throw UsageError(file + ": " + e.what());
  }
  // Declared after component, so that the editor is destroyed before the component it was made
  // for.
  std::unique_ptr<vcl::TPropertyEditor> editor = EditorOf(*component, property);
  // An empty VALUE is still a value and is set; only an absent one opens the editor's dialog.
  if (value) {
    try {
      editor->SetValue(OptionText("VALUE", *value));
    } catch (const vcl::EPropertyError& e) {
      throw UsageError(std::string("VALUE: ") + e.what());
    }
  } else {
    editor->Edit();
  }
  vcl::TMemoryStream out;
  out.WriteComponentText(component.get());
  return Bytes(out);
}

// The lines of an object's text, indented and with the given line end.
std::string Placed(const std::string& objectText, const std::string& indent,
                   const std::string& lineEnd) {
  // Undoes the cutting of the indent in RunFormEdit. The line end of the component writer is
  // dropped first, so that the object gets the one its file uses: with an indent of two spaces and
  // "\n", "end\r\n" becomes "  end\n".
  std::string placed;
  for (const std::string& line : Lines(objectText)) {
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    placed += indent + bare + lineEnd;
  }
  return placed;
}

}  // namespace

int RunFormShow(const std::string& file) {
  const std::string bytes = ReadWholeFile(file);
  std::string text = ToText(bytes, KindOf(bytes), file);
  // ToText gives CR LF line ends; standard output gets plain line feeds, which a text-mode stream
  // on Windows expands again.
  std::erase(text, '\r');
  std::cout << text << std::flush;
  return kExitDone;
}

int RunFormConvert(const std::string& in, const std::string& out) {
  const std::string bytes = ReadWholeFile(in);
  const FormKind kind = KindOf(bytes);
  const std::string text = ToText(bytes, kind, in);
  // Text becomes the resource form and both binary kinds become text, so a bare "TPF0" file
  // converted to text and back gains the resource header. The conversion finishes before the
  // output file is touched.
  WriteWholeFile(out, kind == FormKind::Text ? FromText(text, FormKind::Resource, in) : text);
  return kExitDone;
}

}  // namespace faxbridge_cli

namespace faxbridge_cli {

int RunFormEdit(const std::string& file, const std::string& component, const std::string& property,
                const std::optional<std::string>& value) {
  const std::string bytes = ReadWholeFile(file);
  const FormKind kind = KindOf(bytes);
  // A text form is edited as it stands; a binary one through its text, which loses nothing.
  const std::string text = kind == FormKind::Text ? bytes : ToText(bytes, kind, file);
  if (kind == FormKind::Text) (void)ToText(bytes, kind, file);  // the whole file reads
  const std::vector<std::string> lines = Lines(text);
  const Block block = FindObject(lines, component, file);

  // Without the object's own indent the lines read as a top-level object: with an indent of 2, "
  // Left = 8" becomes "  Left = 8". The min keeps substr in range for a line shorter than the
  // indent.
  std::string objectText;
  for (std::size_t i = block.first; i <= block.last; ++i)
    objectText += lines[i].substr(std::min(block.indent.size(), lines[i].size()));

  // Each scope is declared after the object it refers to, so it ends first. Register runs while
  // the registry's scope is open, before EditedObject asks for the property editors.
  ConsoleBoxes boxes;
  vcl::TDialogServiceScope boxesScope(boxes);
  vcl::TDesignerRegistry registry;
  vcl::TDesignerRegistryScope registryScope(registry);
  faxbridge::Register();
  vcl::RegisterClass(faxbridge::TovWinFax::StaticClassInfo);
  const std::string edited = EditedObject(objectText, block.className, property, value, file);

  // The header decides the line end of the whole object. The end line could not, as it may be the
  // last of the file and have none.
  const std::string& header = lines[block.first];
  const std::string lineEnd = header.size() >= 2 && header[header.size() - 2] == '\r' ? "\r\n"
                              : header.back() == '\n'                                 ? "\n"
                                                                                      : "\r\n";
  std::string result;
  for (std::size_t i = 0; i < block.first; ++i) result += lines[i];
  result += Placed(edited, block.indent, lineEnd);
  if (block.last + 1 == lines.size() && lines[block.last].back() != '\n')
    result.resize(result.size() - lineEnd.size());  // the file ended without a line end
  for (std::size_t i = block.last + 1; i < lines.size(); ++i) result += lines[i];
  WriteWholeFile(file, FromText(result, kind, file));
  // A box shown during the edit does not stop the file from being written; it only changes the
  // exit status.
  return boxes.Shown() > 0 ? kExitStepFailed : kExitDone;
}

// The options keep references to this object's members, so the object must stay where it is until
// the command line is parsed.
FormCommands::FormCommands(CLI::App& app) {
  CLI::App* form = app.add_subcommand("form", "The component stored in a form file");
  form->require_subcommand(1);
  show_ = form->add_subcommand("show", "Print the components of a form file as text");
  show_->add_option("FILE", show_file_, "A binary (.dfm) or text form file")->required();
  convert_ =
      form->add_subcommand("convert", "Convert a form file between its binary and its text form");
  convert_->add_option("IN", convert_in_, "The form file to read")->required();
  convert_->add_option("OUT", convert_out_, "The file to write, in the other form")->required();
  edit_ = form->add_subcommand(
      "edit", "Set a property through its property editor and write the file back in its form");
  edit_->add_option("FILE", edit_file_, "The form file")->required();
  edit_->add_option("COMPONENT", edit_component_, "The component's name")->required();
  edit_->add_option("PROPERTY", edit_property_, "The property's name")->required();
  // Kept so that Run can tell an absent VALUE from an empty one, which edit_value_ alone cannot
  // show.
  value_ = edit_->add_option("VALUE", edit_value_,
                             "The value as typed; without it the editor's dialog (Edit)");
}

// A subcommand tests true once the parser has met it on the command line.
std::optional<int> FormCommands::Run() {
  if (*show_) return RunFormShow(show_file_);
  if (*convert_) return RunFormConvert(convert_in_, convert_out_);
  if (*edit_)
    return RunFormEdit(edit_file_, edit_component_, edit_property_,
                       *value_ ? std::optional<std::string>(edit_value_) : std::nullopt);
  return std::nullopt;
}

}  // namespace faxbridge_cli
