// The commands whose stages have not landed yet. Their command lines are
// parsed and checked in full (cli.hpp); running one fails with status 1.
// TODO: each is replaced by its own cmd/<name> as its stage lands.
#pragma once

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"

namespace vemra::cmd {

// "the {} command is not available yet"
Status unavailable(std::string_view command);

}  // namespace vemra::cmd
