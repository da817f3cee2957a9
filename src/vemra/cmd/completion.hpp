// `completion`: prints the completion script of one shell.
#pragma once

#include "vemra/cli.hpp"
#include "vemra/cmd.hpp"

namespace vemra::cmd::completion {

// Writes the script to ctx.out; a failed write is the bare I/O error.
Status run(const Completion& c, Ctx ctx);

}  // namespace vemra::cmd::completion
