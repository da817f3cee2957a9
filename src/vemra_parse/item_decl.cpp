// Item declarations: ports and parameter lists, imports, instantiations,
// binds, modports and time units. Until their grammar lands, lists hold
// verbatim elements and the rest is not taken.
#include "vemra_parse/grammar.hpp"
#include "vemra_parse/verbatim.hpp"

namespace vemra_parse::item {

using K = SyntaxKind;
using Tag = ParseContext::Tag;

void element(Parser& p, Bound bound) { verbatim::verbatim(p, true, bound); }

void elements(Parser& p, ParseContext context) {
  ParseContext saved = p.context;
  p.context = context;
  while (!p.at_end() && !p.at(K::EOF_) && !p.at(K::R_PAREN)) {
    uint32_t before = p.pos();
    any(p, std::nullopt);
    p.eat(K::COMMA);
    if (p.pos() == before) break;
  }
  p.eat(K::R_PAREN);
  p.context = saved;
}

void param_port_list(Parser& p) {
  Marker m = p.start();
  p.bump();  // #
  p.bump();  // (
  elements(p, ParseContext{Tag::ParamPortElement, false});
  p.complete(std::move(m), K::PARAM_PORT_LIST);
}

void port_list(Parser& p) {
  Marker m = p.start();
  p.bump();  // (
  elements(p, ParseContext{Tag::PortElement, false});
  p.complete(std::move(m), K::PORT_LIST);
}

bool at_package_import(const Parser&) { return false; }
bool import_decl(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }
bool bind(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }
bool port_decl(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }
bool modport_decl(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }
bool timeunit_decl(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }
bool at_instantiation(const Parser&) { return false; }
bool instantiation(Parser& p, Marker m, const Snapshot& s) { return p.fail(std::move(m), s); }

}  // namespace vemra_parse::item
