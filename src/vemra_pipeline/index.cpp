#include "vemra_pipeline/index.hpp"

namespace vemra_pipeline::index {

Summarized summarize(file::File& file) {
  file::Parsed parsed = file.parse(file::Form::Expanded);
  Summarized out{vemra_index::summary::Summary(file.session.origins, file.source, parsed.tree),
                 std::move(file.diagnostics), std::move(parsed.tree.tree)};
  file.diagnostics.clear();
  for (auto& d : parsed.tree.diagnostics) out.diagnostics.push_back(std::move(d));
  return out;
}

}  // namespace vemra_pipeline::index
