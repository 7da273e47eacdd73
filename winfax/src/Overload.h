// One visitor made of several lambdas, for std::visit over a command.
#pragma once

namespace winfax {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace winfax
