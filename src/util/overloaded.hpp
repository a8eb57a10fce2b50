// One visitor from several lambdas, for std::visit over a variant whose every alternative must
// be handled: a missing one does not compile.
#pragma once

namespace quillon {

template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace quillon
