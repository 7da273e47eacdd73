// What the library's own code may do to a component beyond its published interface.
#pragma once

#include <cstddef>

#include <vcl/Classes.h>

namespace vcl::detail {

class TComponentAccess {
 public:
  // Room in owner for count components more, to be added one by one (a form's reader knows how
  // many it is about to create).
  static void ReserveComponents(TComponent& owner, size_t count);
};

}  // namespace vcl::detail
