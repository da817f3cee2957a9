// What multiple-drivers reads of a file's body, recorded on the worker that
// lowered it, before the design is built.
#pragma once

namespace vemra_lint::rule {
struct PrepareCx;
}

namespace vemra_lint::rules::drivers {

struct Record {};

Record prepare(const rule::PrepareCx& cx);

}  // namespace vemra_lint::rules::drivers
