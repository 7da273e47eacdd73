// Components as stored forms and back, through the property tables: the meaning of a form,
// whatever its encoding.
#pragma once

#include <span>

#include <vcl/Classes.h>

#include "FormData.h"

namespace vcl::form {

// The component with its stored properties and the components inside it (GetChildren).
TFormObject FormOfComponent(const TComponent& root);

// Reads the form into instance, or into a new component of the form's registered class when
// instance is null. The read is first made on a fresh component of the same class, so a form
// that fails leaves instance as it was.
TComponent* ReadComponentFromForm(const TFormObject& form, TComponent* instance);

// Reads the form straight into instance, for a component that is being built (as a form loads
// its layout). On failure the components it created are deleted and the error passes on.
void LoadComponentFromForm(const TFormObject& form, TComponent& instance);

// A form in any of its encodings: the binary form, the binary form inside its resource header,
// or the text form.
TFormObject ReadAnyForm(std::span<const std::uint8_t> data);

}  // namespace vcl::form
