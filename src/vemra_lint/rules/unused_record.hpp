// What the unused-declaration rules and undriven-signal read of a file's
// body, recorded on the worker that lowered it, before the design is built.
#pragma once

namespace vemra_lint::rule {
struct PrepareCx;
}

namespace vemra_lint::rules::unused {

struct Record {};

Record prepare(const rule::PrepareCx& cx);

}  // namespace vemra_lint::rules::unused
