// Name-style rules: how constraints, types, instances, interfaces, macros, parameters, ports and
// signals are named.
// TODO(issue 24): the checks; each finds nothing until then.
#include "vemra_lint/rule.hpp"

namespace vemra_lint::rules::names {

void constraint_name_style(rule::Cx&) {}
void enum_name_style(rule::Cx&) {}
void instance_name_style(rule::Cx&) {}
void interface_name_style(rule::Cx&) {}
void macro_name_style(rule::Cx&) {}
void parameter_name_style(rule::Cx&) {}
void port_name_suffix(rule::Cx&) {}
void positive_meaning_parameter_name(rule::Cx&) {}
void signal_name_style(rule::Cx&) {}
void struct_union_name_style(rule::Cx&) {}

}  // namespace vemra_lint::rules::names
