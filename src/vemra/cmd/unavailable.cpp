/*
 * Builds the error a command returns when it cannot run yet.
 */
#include "vemra/cmd/unavailable.hpp"

namespace vemra::cmd {

Status unavailable(std::string_view command) {
  return Error::message(::fmt::format("the {} command is not available yet", command));
}

}  // namespace vemra::cmd
