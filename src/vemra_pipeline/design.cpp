#include "vemra_pipeline/design.hpp"

#include "vemra_sema/lower.hpp"

namespace vemra_pipeline::design {

Lowered lower(file::File& file, const vemra_parse::Parsed& expanded) {
  Lowered out{std::make_unique<vemra_sema::hir::Hir>(vemra_sema::lower::lower(expanded)), nullptr};
  file.session.origins.shrink();
  out.origins = std::make_unique<vemra_text::origins::Origins>(std::move(file.session.origins));
  return out;
}

Design join(std::span<Lowered* const> files) {
  std::vector<vemra_sema::hir::Hir> hirs;
  hirs.reserve(files.size());
  for (Lowered* f : files) {
    hirs.push_back(std::move(*f->hir));
    f->hir.reset();
  }
  return Design(std::move(hirs));
}

}  // namespace vemra_pipeline::design
