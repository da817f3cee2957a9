/*
 * Writes the chosen shell's completion script to standard output.
 */
#include "vemra/cmd/completion.hpp"

#include "vemra/complete.hpp"

namespace vemra::cmd::completion {

Status run(const Completion& c, Ctx ctx) { return ctx.out.write(complete::script(c.shell)); }

}  // namespace vemra::cmd::completion
