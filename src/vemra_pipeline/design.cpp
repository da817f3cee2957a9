#include "vemra_pipeline/design.hpp"

#include "vemra_sema/lower.hpp"

namespace vemra_pipeline::design {

Lowered lower(file::File& file, const vemra_parse::Parsed& expanded) {
  Lowered out;
  out.hir = std::make_unique<vemra_sema::hir::Hir>(vemra_sema::lower::lower(expanded));
  out.scopes = std::make_unique<vemra_sema::design::Scopes>(*out.hir);
  file.session.origins.shrink();
  out.origins = std::make_unique<vemra_text::origins::Origins>(std::move(file.session.origins));
  return out;
}

Lowered left_out() {
  Lowered out;
  out.hir = std::make_unique<vemra_sema::hir::Hir>(vemra_sema::lower::lower(vemra_parse::parse_pieces({})));
  out.scopes = std::make_unique<vemra_sema::design::Scopes>(*out.hir);
  return out;
}

Design join(std::span<Lowered* const> files) {
  std::vector<std::unique_ptr<vemra_sema::hir::Hir>> hirs;
  std::vector<std::unique_ptr<vemra_sema::design::Scopes>> scopes;
  hirs.reserve(files.size());
  scopes.reserve(files.size());
  for (Lowered* f : files) {
    hirs.push_back(std::move(f->hir));
    scopes.push_back(std::move(f->scopes));
  }
  return Design(std::move(hirs), std::move(scopes));
}

}  // namespace vemra_pipeline::design
