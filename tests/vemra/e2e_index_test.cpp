// End-to-end tests of `files` and `pickle`: a small design on disk, each row
// one command line with its exact standard output, standard error and exit
// status.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "process.hpp"

namespace {

namespace fs = std::filesystem;

// a instantiates b; c stands alone; top includes a header from inc/ and
// instantiates a.
const std::vector<std::pair<std::string, std::string>> DESIGN = {
    {"a.sv", "module a; b u(); endmodule\n"},
    {"b.sv", "module b; endmodule\n"},
    {"c.sv", "module c; endmodule\n"},
    {"top.sv", "`include \"defs.svh\"\nmodule top; a u(); endmodule : top\n"},
    {"inc/defs.svh", "localparam W = 3;\n"},
    {"lib/unused.svh", ""},
    {"design.f", "+incdir+inc\n+define+W=3\ntop.sv\na.sv\nb.sv\n"},
    {"enc.sv", "module enc; c u(); endmodule\n`pragma protect begin_protected\n`pragma protect end_protected\n"},
    {"dup1.sv", "module d; endmodule\n"},
    {"dup2.sv", "\nmodule d; endmodule\n"},
    {"user.sv", "module user; import nopkg::*; nosuch u1(); nosuch u2(); d u3(); endmodule\n"},
    {"other.sv", "module other; nosuch u(); std::process p; endmodule\n"},
    // A parse error ahead of an expansion error.
    {"both.sv", "module both; localparam x = 8'd; endmodule\n`nosuch\n"},
    // An error in a file that declares nothing.
    {"err.sv", "`nosuch\n"},
    // pickle's inlining.
    {"h.sv", "`include \"h.svh\"\nmodule h; endmodule\n"},
    {"h.svh", "// h\n`include \"h.svh\" // again\n"},
    {"p.sv", "`include \"p1.svh\"\n"},
    {"p1.svh", "`include \"p2.svh\"\n"},
    {"p2.svh", "`include \"p1.svh\"\n"},
    {"mac.sv", "`define HDR \"b.sv\"\n`include `HDR\nmodule mac; endmodule\n"},
    {"unk.sv", "`include \"nosuch.svh\"\nmodule unk; endmodule\n"},
    {"cond.sv", "`ifdef X\n`include \"defs.svh\"\n`else\n`include <defs.svh>\n`endif\n"},
    // These two only pickle follows: it inlines every branch.
    {"loop/x.svh", "`include \"up/loop/x.svh\"\n"},
    {"loop.sv", "`ifdef NEVER\n`include \"loop/x.svh\"\n`endif\n"},
    {"deep.sv", "`ifdef NEVER\n`include \"deep/h0.svh\"\n`endif\n"},
    // A header whose last line is a line comment without a line break,
    // included with code after the directive.
    {"glue.svh", "module g; endmodule // the last line"},
    {"glue.sv", "`include \"glue.svh\" module after; endmodule\n"},
    // Include guards: a guarded header is written once where a compiler
    // would read it once.
    {"g.svh", "// g\n`ifndef G\n`define G\nlocalparam G = 1;\n`endif // G\n"},
    {"gtwice.sv", "`include \"g.svh\"\n`include \"g.svh\"\nmodule gt; endmodule\n"},
    {"gbranch.sv", "`ifdef A\n`include \"g.svh\"\n`endif\n`include \"g.svh\"\n`include \"g.svh\"\n"},
    {"gundef.sv", "`include \"g.svh\"\n`undef G\n`include \"g.svh\"\n"},
    // Not guards: code after the `endif, an `else in the guard.
    {"ng1.svh", "`ifndef N1\n`define N1\n`endif\nlocalparam N1 = 1;\n"},
    {"ng2.svh", "`ifndef N2\n`define N2\n`else\nlocalparam N2 = 1;\n`endif\n"},
    {"ngtwice.sv", "`include \"ng1.svh\"\n`include \"ng1.svh\"\n`include \"ng2.svh\"\n`include \"ng2.svh\"\n"},
    // Nor a `define without its name.
    {"ng3.svh", "`ifndef N3\n`define\n`endif\n"},
    {"ng3twice.sv", "`include \"ng3.svh\"\n`include \"ng3.svh\"\nmodule n3; endmodule\n"},
    // Headers two files include: each file compiles on its own, so written
    // as one source what a header declares at file level is written
    // once, and the second copy defines its macros all the same.
    {"w.svh",
     "`ifndef W_SVH\n`define W_SVH\n`define WW 4\nparameter int WP = 2;\ntypedef logic [WP-1:0] w_t;\n`endif\n"},
    {"wa.sv", "`include \"w.svh\"\nmodule wa (input w_t i);\nendmodule\n"},
    {"wb.sv", "`include \"w.svh\"\nmodule wb (input w_t i);\n  wa u (.i(i));\n  logic [`WW-1:0] x;\nendmodule\n"},
    {"u.svh", "localparam int U = 1;\n"},
    {"ua.sv", "`include \"u.svh\"\nmodule ua; endmodule\n"},
    {"ub.sv", "// ub\n`include \"u.svh\"\nmodule ub; endmodule\n"},
    // nb reads nest2.svh before nest1.svh, whose include of it the guard
    // then passes over.
    {"nest2.svh", "`ifndef NEST2\n`define NEST2\ntypedef int n2_t;\n`endif\n"},
    {"nest1.svh", "`ifndef NEST1\n`define NEST1\n`include \"nest2.svh\"\ntypedef n2_t n1_t;\n`endif\n"},
    {"na.sv", "`include \"nest1.svh\"\nmodule na; endmodule\n"},
    {"nb.sv", "`include \"nest2.svh\"\n`include \"nest1.svh\"\nmodule nb; endmodule\n"},
    // A header that reads otherwise in the second file; one inside a module;
    // one a macro includes.
    {"wide.svh", "`ifdef WIDE\ntypedef logic [7:0] d_t;\n`else\ntypedef logic [3:0] d_t;\n`endif\n"},
    {"da.sv", "`include \"wide.svh\"\nmodule da; endmodule\n"},
    {"db.sv", "`define WIDE\n`include \"wide.svh\"\nmodule db; endmodule\n"},
    {"mb.sv", "module mb;\n`include \"w.svh\"\nendmodule\n"},
    {"mi.sv", "`define INC `include \"w.svh\"\n`INC\nmodule mi; endmodule\n"},
    // Candidate tops among other kinds of definition.
    {"kinds.sv",
     "package tp; endpackage\nclass tc; endclass\ninterface ti; endinterface\nprogram tpr; endprogram\n"
     "module tm; endmodule\n"},
    // A header listed and included, and included by two files.
    {"hdr.svh", "module hm; endmodule\n"},
    {"inc_hdr.sv", "`include \"hdr.svh\"\nmodule ih; hm u(); endmodule\n"},
    {"inc_hdr2.sv", "`include \"hdr.svh\"\n"},
    // Names a filelist cannot carry.
    {"a b.sv", "module ab; endmodule\n"},
    {"evil\n+define+EVIL=1", "module evil; endmodule\n"},
    // Renaming.
    {"r1.sv", "module r1; r2 u(); pk::t v; endmodule : r1\n"},
    {"r2.sv", "module r2; \\esc+ e(); endmodule\npackage pk; typedef int t; endpackage\n"},
    {"r3.sv", "module \\esc+ ; ext u(); endmodule : \\esc+ \n"},
    // Uses of definitions that name no instance, type or package: a cast's
    // type, type parameter values, a forward class typedef, the head of a
    // hierarchical name and the name after $root.
    {"uses.sv",
     "class Base; endclass\ntypedef class Fwd;\nclass Holder #(type T = int); endclass\nclass Fwd; endclass\n"
     "module top_mod; logic sig; user u(); endmodule\n"
     "module user;\n  Base b;\n  Fwd f;\n  Holder #(Base) h;\n  Holder #(.T(Base)) h2;\n"
     "  Holder #(Holder#(Base)) h3;\n  logic s, t;\n  assign s = top_mod.sig;\n  assign t = $root.top_mod.sig;\n"
     "  var type(Base) v;\n  initial b = Base'(b);\nendmodule\n"},
    // Local names hide definitions: an instance named after its module, a
    // parameter named after a class.
    {"hidden.sv",
     "class Base; endclass\nclass Holder #(type T = int); endclass\nmodule inner; logic sig; endmodule\n"
     "module outer #(parameter int Base = 1);\n  inner inner();\n  logic s;\n  assign s = inner.sig;\n"
     "  Holder #(Base) h;\nendmodule\n"},
    // Text kept as written may declare the name a hierarchical name starts with.
    {"unsure.sv", "module top_mod; logic sig; endmodule\nmodule u2; defparam top_mod.P = 1; endmodule\n"},
    // Classes that one module uses only as a cast's type, a type parameter's
    // value and a name given to type(); its top reaches back to it by an
    // instance path and passes its own name to a system function. Another
    // module's parameter hides a class's name.
    {"dep_top.sv", "module dep_top; logic sig; dep_user u(); initial $dumpvars(0, dep_top); endmodule\n"},
    {"dep_user.sv",
     "module dep_user;\n  Holder #(Arg) h;\n  var type(Typ) v;\n  logic s;\n"
     "  initial v = Base'(v);\n  assign s = dep_top.sig;\nendmodule\n"},
    {"dep_base.sv", "class Base; endclass\n"},
    {"dep_arg.sv", "class Arg; endclass\n"},
    {"dep_typ.sv", "class Typ; endclass\n"},
    {"dep_holder.sv", "class Holder #(type T = int); endclass\n"},
    {"dep_local.sv", "module dep_local #(parameter int Base = 1); Holder #(Base) h; endmodule\n"},
};

// The files above that dep_top and dep_local need, the users first.
const std::vector<std::string> DEP_FILES = {"dep_local.sv", "dep_top.sv", "dep_user.sv",  "dep_base.sv",
                                            "dep_arg.sv",   "dep_typ.sv", "dep_holder.sv"};

std::vector<std::string> with_dep_files(std::vector<std::string> args) {
  args.insert(args.end(), DEP_FILES.begin(), DEP_FILES.end());
  return args;
}

// How many headers deep/ chains: one more than includes may nest.
constexpr int DEEP = 202;

// The design in a fresh folder, with a link from loop/up to the folder
// above it and the chain deep/h0.svh .. deep/h201.svh.
struct Design : vemra_test::Folder {
  Design() : Folder("vemra-index") {
    for (const auto& [name, text] : DESIGN) write(name, text);
    fs::create_directory_symlink("..", dir / "loop" / "up");
    for (int i = 0; i < DEEP; ++i) write(fmt::format("deep/h{}.svh", i), fmt::format("`include \"h{}.svh\"\n", i + 1));
  }
};

const Design& design() {
  static Design d;
  return d;
}

// What pickle writes for deep.sv: every header inlined down to the one that
// would nest too deep, which stays a directive, followed by the line break
// of every file above it.
std::string deep_pickled() {
  return "`ifdef NEVER\n`include \"h200.svh\"" + std::string(DEEP - 1, '\n') + "`endif\n`undefineall\n";
}

using IndexCase = vemra_test::Expected;

const std::string BOTH =
    "both.sv:1:30: error[base-without-digits]: a number's base takes its digits\n"
    "both.sv:2:1: error[undefined-macro]: `nosuch is not defined\n";

const std::string WIDE_AGAIN =
    "vemra: db.sv:2:1: `wide.svh` is written again here, so what it declares at file level may be declared twice: "
    "it reads otherwise here than where it was first written, or cannot be left out\n";

const std::string ENC_KEPT = "vemra: enc.sv: encrypted, so it is kept whatever the tops need\n";

const std::vector<IndexCase> INDEX_CASES = {
    // files: the filelist, whole or trimmed.
    {.name = "files_all",
     .args = {"files", "-I", "inc", "-D", "W=3", "a.sv", "b.sv", "c.sv"},
     .out = "+incdir+inc\n+define+W=3\na.sv\nb.sv\nc.sv\n"},
    {.name = "files_from_filelist",
     .args = {"files", "-f", "design.f"},
     .out = "+incdir+inc\n+define+W=3\ntop.sv\na.sv\nb.sv\n"},
    {.name = "files_emit_files",
     .args = {"files", "--emit", "files", "-I", "inc", "a.sv", "b.sv"},
     .out = "a.sv\nb.sv\n"},
    {.name = "files_emit_incdirs",
     .args = {"files", "--emit", "incdirs", "-I", "inc", "-D", "X", "a.sv", "b.sv"},
     .out = "+incdir+inc\n"},
    {.name = "files_tops",
     .args = {"files", "--emit", "tops", "--top", "nosuch", "a.sv", "b.sv", "c.sv"},
     .out = "a\nc\n"},
    // Modules and programs only, each name once.
    {.name = "files_tops_modules_and_programs_once",
     .args = {"files", "--emit", "tops", "kinds.sv", "dup1.sv", "dup2.sv"},
     .out = "tpr\ntm\nd\n"},
    {.name = "files_top", .args = {"files", "--top", "a", "a.sv", "b.sv", "c.sv"}, .out = "a.sv\nb.sv\n"},
    {.name = "files_top_ordered",
     .args = {"files", "--top", "a", "--order", "a.sv", "b.sv", "c.sv"},
     .out = "b.sv\na.sv\n"},
    {.name = "files_top_ordered_parallel",
     .args = {"-j", "3", "files", "--top", "top", "--order", "-f", "design.f", "c.sv"},
     .out = "+incdir+inc\n+define+W=3\nb.sv\na.sv\ntop.sv\n"},
    {.name = "files_top_keeps_used_incdirs",
     .args = {"files", "-I", "lib", "-I", "./inc/", "-D", "W=3", "--top", "top", "top.sv", "a.sv", "b.sv", "c.sv"},
     .out = "+incdir+./inc/\n+define+W=3\ntop.sv\na.sv\nb.sv\n"},
    {.name = "files_top_unknown",
     .args = {"files", "--top", "a", "--top", "nosuch", "a.sv", "b.sv"},
     .err = "vemra: no file declares the top `nosuch`\n",
     .status = 1},
    {.name = "files_encrypted_kept",
     .args = {"files", "--top", "a", "a.sv", "b.sv", "c.sv", "enc.sv"},
     .out = "a.sv\nb.sv\nc.sv\nenc.sv\n",
     .err = ENC_KEPT},
    {.name = "files_names_warned",
     .args = {"files", "dup1.sv", "user.sv", "dup2.sv", "other.sv"},
     .out = "dup1.sv\nuser.sv\ndup2.sv\nother.sv\n",
     .err = "vemra: user.sv:1:21: `nopkg` is imported here and declared in no file\n"
            "vemra: user.sv:1:31: `nosuch` is instantiated here and declared in no file\n"
            "vemra: dup2.sv:2:8: `d` is declared again, and this declaration is used; dup1.sv:1:8 declared it first\n"},
    // A declaration in a header names the file that included it.
    {.name = "files_header_listed_and_included",
     .args = {"files", "hdr.svh", "inc_hdr.sv"},
     .out = "hdr.svh\ninc_hdr.sv\n",
     .err = "vemra: hdr.svh:1:8 (included by inc_hdr.sv): `hm` is declared again, and this declaration is used; "
            "hdr.svh:1:8 declared it first\n"},
    {.name = "files_header_included_twice",
     .args = {"files", "inc_hdr.sv", "inc_hdr2.sv"},
     .out = "inc_hdr.sv\ninc_hdr2.sv\n",
     .err = "vemra: hdr.svh:1:8 (included by inc_hdr2.sv): `hm` is declared again, and this declaration is used; "
            "hdr.svh:1:8 (included by inc_hdr.sv) declared it first\n"},
    {.name = "files_failed_file",
     .args = {"files", "a.sv", "missing.sv"},
     .err = "vemra: missing.sv: No such file or directory (os error 2)\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},
    // A file's expansion and parse diagnostics are one list, in file order, for
    // files and pickle alike.
    {.name = "files_diagnostics_in_file_order",
     .args = {"--diagnostics", "short", "files", "both.sv"},
     .out = "both.sv\n",
     .err = BOTH,
     .status = 1},
    {.name = "pickle_diagnostics_in_file_order",
     .args = {"--diagnostics", "short", "pickle", "--expand", "both.sv"},
     .out = "module both; localparam x = 8'd; endmodule\n`nosuch\n",
     .err = BOTH,
     .status = 1},
    // An error is a failed run, though the list is written.
    {.name = "files_errors_fail",
     .args = {"--diagnostics", "short", "files", "unk.sv"},
     .out = "unk.sv\n",
     .err = "unk.sv:1:1: error[include-not-found]: cannot find `nosuch.svh`\n",
     .status = 1},
    {.name = "files_errors_fail_with_summary",
     .args = {"--diagnostics", "short", "files", "b.sv", "unk.sv"},
     .out = "b.sv\nunk.sv\n",
     .err = "unk.sv:1:1: error[include-not-found]: cannot find `nosuch.svh`\n"
            "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},
    // With tops, the errors of the files they do not need neither show nor
    // fail the run: one line names those files.
    {.name = "files_top_errors_elsewhere",
     .args = {"--diagnostics", "short", "files", "--top", "a", "--order", "a.sv", "both.sv", "b.sv", "unk.sv"},
     .out = "b.sv\na.sv\n",
     .err = "vemra: 2 file(s) the tops do not need have errors, which are not shown: both.sv, unk.sv\n"},
    {.name = "files_top_errors_kept",
     .args = {"--diagnostics", "short", "files", "--top", "unk", "--top", "a", "a.sv", "both.sv", "b.sv", "unk.sv"},
     .out = "a.sv\nb.sv\nunk.sv\n",
     .err = "unk.sv:1:1: error[include-not-found]: cannot find `nosuch.svh`\n"
            "vemra: 1 file(s) the tops do not need have errors, which are not shown: both.sv\n"
            "vemra: 1 of 3 file(s) have errors\n",
     .status = 1},
    {.name = "files_top_errors_in_the_top",
     .args = {"--diagnostics", "short", "files", "--top", "both", "a.sv", "both.sv", "b.sv"},
     .out = "both.sv\n",
     .err = BOTH,
     .status = 1},
    {.name = "files_top_errors_elsewhere_named_up_to_five",
     .args = {"--diagnostics", "short", "files", "--top", "b", "err.sv", "err.sv", "b.sv", "err.sv", "err.sv", "err.sv",
              "err.sv", "err.sv"},
     .out = "b.sv\n",
     .err = "vemra: 7 file(s) the tops do not need have errors, which are not shown: err.sv, err.sv, err.sv, "
            "err.sv, err.sv and 2 more\n"},
    {.name = "files_why_errors_elsewhere",
     .args = {"--diagnostics", "short", "files", "--top", "a", "--why", "b.sv", "a.sv", "err.sv", "b.sv"},
     .out = "a.sv\nb.sv: declares `b`, used at a.sv:1:11\n",
     .err = "vemra: 1 file(s) the tops do not need have errors, which are not shown: err.sv\n"},
    // Without a list of kept files every file's diagnostics show; a file
    // that cannot be read may declare what the tops need.
    {.name = "files_top_unknown_shows_every_error",
     .args = {"--diagnostics", "short", "files", "--top", "nosuch", "both.sv", "b.sv"},
     .err = BOTH + "vemra: no file declares the top `nosuch`\n",
     .status = 1},
    {.name = "files_top_failed_file",
     .args = {"--diagnostics", "short", "files", "--top", "b", "b.sv", "missing.sv", "err.sv"},
     .err = "vemra: missing.sv: No such file or directory (os error 2)\n"
            "err.sv:1:1: error[undefined-macro]: `nosuch is not defined\n"
            "vemra: 1 of 3 file(s) failed, and 1 have errors\n",
     .status = 1},
    {.name = "pickle_top_errors_elsewhere",
     .args = {"--diagnostics", "short", "pickle", "--expand", "--top", "a", "a.sv", "both.sv", "b.sv"},
     .out = "module a; b u(); endmodule\nmodule b; endmodule\n",
     .err = "vemra: 1 file(s) the tops do not need have errors, which are not shown: both.sv\n"},
    {.name = "pickle_inlined_top_errors_elsewhere",
     .args = {"--diagnostics", "short", "pickle", "--top", "b", "err.sv", "b.sv"},
     .out = "module b; endmodule\n`undefineall\n",
     .err = "vemra: 1 file(s) the tops do not need have errors, which are not shown: err.sv\n"},
    {.name = "pickle_top_errors_kept",
     .args = {"--diagnostics", "short", "pickle", "--expand", "--top", "both", "--top", "b", "both.sv", "b.sv",
              "err.sv"},
     .out = "module both; localparam x = 8'd; endmodule\n`nosuch\nmodule b; endmodule\n",
     .err = BOTH + "vemra: 1 file(s) the tops do not need have errors, which are not shown: err.sv\n"
                   "vemra: 1 of 2 file(s) have errors\n",
     .status = 1},
    // Nothing is written that would read back as other words.
    {.name = "files_path_with_space",
     .args = {"files", "b.sv", "a b.sv"},
     .err = "vemra: a b.sv: a filelist cannot carry this path: it holds white space, which parts words\n",
     .status = 1},
    {.name = "files_path_with_line_break",
     .args = {"files", "--emit", "files", "evil\n+define+EVIL=1"},
     .err = "vemra: evil\\n+define+EVIL=1: a filelist cannot carry this path: it holds white space, which parts "
            "words\n",
     .status = 1},
    {.name = "files_define_with_space",
     .args = {"files", "-D", "A=1 2", "b.sv"},
     .err = "vemra: A=1 2: a filelist cannot carry this definition: it holds white space, which parts words\n",
     .status = 1},
    {.name = "files_define_with_dollar",
     .args = {"files", "-D", "A=$HOME", "b.sv"},
     .err = "vemra: A=$HOME: a filelist cannot carry this definition: it holds `$`, which names a variable there\n",
     .status = 1},
    {.name = "files_incdir_with_plus",
     .args = {"files", "--emit", "incdirs", "-I", "x+y", "b.sv"},
     .err = "vemra: x+y: a filelist cannot carry this include directory: it holds `+`, which parts it there\n",
     .status = 1},
    {.name = "files_incdir_with_comment",
     .args = {"files", "-I", "x/*y", "b.sv"},
     .err = "vemra: x/*y: a filelist cannot carry this include directory: it holds `//` or `/*`, which opens a "
            "comment there\n",
     .status = 1},
    {.name = "files_other_forms_carry_any_path", .args = {"files", "--emit", "tops", "a b.sv"}, .out = "ab\n"},
    // files --why.
    {.name = "files_why",
     .args = {"files", "-I", "inc", "--top", "top", "--why", "./b.sv", "top.sv", "a.sv", "b.sv"},
     .out = "top.sv\na.sv: declares `a`, used at top.sv:2:13\nb.sv: declares `b`, used at a.sv:1:11\n"},
    {.name = "files_why_top_itself", .args = {"files", "--top", "a", "--why", "a.sv", "a.sv", "b.sv"}, .out = "a.sv\n"},
    {.name = "files_why_not_needed",
     .args = {"files", "--top", "a", "--why", "c.sv", "a.sv", "b.sv", "c.sv"},
     .err = "vemra: c.sv: the tops do not need it\n",
     .status = 1},
    {.name = "files_why_not_listed",
     .args = {"files", "--top", "a", "--why", "x/c.sv", "a.sv", "b.sv", "c.sv"},
     .err = "vemra: x/c.sv: not in the filelist\n",
     .status = 1},
    {.name = "files_why_unknown_top",
     .args = {"files", "--top", "nosuch", "--why", "a.sv", "a.sv"},
     .err = "vemra: no file declares the top `nosuch`\n",
     .status = 1},
    // A class used only as a cast's type, a type parameter's value or in
    // type() is needed all the same, and comes before its user.
    {.name = "files_top_needs_type_uses",
     .args = with_dep_files({"files", "--top", "dep_top"}),
     .out = "dep_top.sv\ndep_user.sv\ndep_base.sv\ndep_arg.sv\ndep_typ.sv\ndep_holder.sv\n"},
    {.name = "files_top_orders_type_uses",
     .args = with_dep_files({"files", "--top", "dep_top", "--order"}),
     .out = "dep_holder.sv\ndep_arg.sv\ndep_typ.sv\ndep_base.sv\ndep_user.sv\ndep_top.sv\n"},
    {.name = "files_order_type_uses",
     .args = with_dep_files({"files", "--order"}),
     .out = "dep_holder.sv\ndep_local.sv\ndep_arg.sv\ndep_typ.sv\ndep_base.sv\ndep_user.sv\ndep_top.sv\n"},
    {.name = "files_why_cast",
     .args = with_dep_files({"files", "--top", "dep_top", "--why", "dep_base.sv"}),
     .out = "dep_top.sv\ndep_user.sv: declares `dep_user`, used at dep_top.sv:1:28\n"
            "dep_base.sv: declares `Base`, used at dep_user.sv:5:15\n"},
    // A local name hides the class; an instance path and a system function's
    // argument leave a top a top.
    {.name = "files_top_local_name_no_dependency",
     .args = with_dep_files({"files", "--top", "dep_local", "--order"}),
     .out = "dep_holder.sv\ndep_local.sv\n"},
    {.name = "files_tops_with_type_uses",
     .args = with_dep_files({"files", "--emit", "tops"}),
     .out = "dep_local\ndep_top\n"},

    // pickle as written: includes inlined, between the definitions and an undefineall.
    {.name = "pickle_inlined",
     .args = {"pickle", "-I", "inc", "-D", "W=3", "-D", "F", "top.sv"},
     .out = "`define W 3\n`define F 1\nlocalparam W = 3;\n\nmodule top; a u(); endmodule : top\n`undefineall\n",
     .err = "vemra: top.sv:2:13: `a` is instantiated here and declared in no file\n"},
    {.name = "pickle_top_ordered",
     .args = {"pickle", "--top", "a", "--order", "a.sv", "b.sv", "c.sv"},
     .out = "module b; endmodule\n`undefineall\nmodule a; b u(); endmodule\n`undefineall\n"},
    {.name = "pickle_top_keeps_type_uses",
     .args = with_dep_files({"pickle", "--top", "dep_user", "--order"}),
     .out = "class Holder #(type T = int); endclass\n`undefineall\nclass Arg; endclass\n`undefineall\n"
            "class Typ; endclass\n`undefineall\nclass Base; endclass\n`undefineall\n"
            "module dep_user;\n  Holder #(Arg) h;\n  var type(Typ) v;\n  logic s;\n  initial v = Base'(v);\n"
            "  assign s = dep_top.sig;\nendmodule\n`undefineall\n"},
    {.name = "pickle_self_include",
     .args = {"--diagnostics", "short", "pickle", "h.sv"},
     .out = "// h\n`include \"h.svh\" // again\n\nmodule h; endmodule\n`undefineall\n",
     .err = "h.svh:2:1: error[include-cycle]: `h.svh` is already open above this point\n"
            "vemra: h.svh:2:1: `h.svh` includes itself, so it is left as a directive\n",
     .status = 1},
    {.name = "pickle_include_cycle",
     .args = {"--diagnostics", "short", "pickle", "p.sv"},
     .out = "`include \"p1.svh\"\n\n\n`undefineall\n",
     .err = "p2.svh:1:1: error[include-cycle]: `p1.svh` is already open above this point\n"
            "vemra: p2.svh:1:1: `p1.svh` includes itself, so it is left as a directive\n",
     .status = 1},
    {.name = "pickle_self_include_through_link",
     .args = {"pickle", "loop.sv"},
     .out = "`ifdef NEVER\n`include \"up/loop/x.svh\"\n\n`endif\n`undefineall\n",
     .err = "vemra: loop/x.svh:1:1: `up/loop/x.svh` includes itself, so it is left as a directive\n"},
    {.name = "pickle_include_too_deep",
     .args = {"pickle", "deep.sv"},
     .out = deep_pickled(),
     .err = "vemra: deep/h199.svh:1:1: `h200.svh` would nest includes more than 200 deep, so it is left as a "
            "directive\n"},
    {.name = "pickle_guarded_header_once",
     .args = {"pickle", "gtwice.sv"},
     .out = "// g\n`ifndef G\n`define G\nlocalparam G = 1;\n`endif // G\n\n\nmodule gt; endmodule\n`undefineall\n"},
    // A copy in a branch does not hide the next one outside it; the copy
    // outside hides the third.
    {.name = "pickle_guarded_header_in_a_branch",
     .args = {"pickle", "gbranch.sv"},
     .out = "`ifdef A\n// g\n`ifndef G\n`define G\nlocalparam G = 1;\n`endif // G\n\n`endif\n"
            "// g\n`ifndef G\n`define G\nlocalparam G = 1;\n`endif // G\n\n\n`undefineall\n"},
    // Read again once its guard is undefined: the copy stands as its
    // directives alone, since what it declares is written already.
    {.name = "pickle_guarded_header_undefined",
     .args = {"pickle", "gundef.sv"},
     .out = "// g\n`ifndef G\n`define G\nlocalparam G = 1;\n`endif // G\n\n`undef G\n"
            "`ifndef G\n`define G\n`endif\n\n`undefineall\n"},
    // Not guards, so inlined again; what a copy declares is written once.
    {.name = "pickle_unguarded_header_again",
     .args = {"pickle", "ngtwice.sv"},
     .out = "`ifndef N1\n`define N1\n`endif\nlocalparam N1 = 1;\n\n`ifndef N1\n`define N1\n`endif\n\n"
            "`ifndef N2\n`define N2\n`else\nlocalparam N2 = 1;\n`endif\n\n`ifndef N2\n`define N2\n`else\n"
            "localparam N2 = 1;\n`endif\n\n`undefineall\n"},
    {.name = "pickle_nameless_define_guards_nothing",
     .args = {"pickle", "ng3twice.sv"},
     .out = "`ifndef N3\n`define\n`endif\n\n`ifndef N3\n`define\n`endif\n\nmodule n3; endmodule\n`undefineall\n"},
    // Every kept file is framed by "`undefineall": each gets its own copy,
    // which after the first stands as its directives alone.
    {.name = "pickle_guarded_header_per_file",
     .args = {"pickle", "gtwice.sv", "gundef.sv"},
     .out = "// g\n`ifndef G\n`define G\nlocalparam G = 1;\n`endif // G\n\n\nmodule gt; endmodule\n`undefineall\n"
            "`ifndef G\n`define G\n`endif\n\n`undef G\n`ifndef G\n`define G\n`endif\n\n`undefineall\n"},
    // A header two files include: what it declares at file level is
    // written once, its directives in each file.
    {.name = "pickle_header_once_across_files",
     .args = {"pickle", "--top", "wb", "--order", "wa.sv", "wb.sv"},
     .out = "`ifndef W_SVH\n`define W_SVH\n`define WW 4\nparameter int WP = 2;\ntypedef logic [WP-1:0] w_t;\n`endif\n\n"
            "module wa (input w_t i);\nendmodule\n`undefineall\n`ifndef W_SVH\n`define W_SVH\n`define WW 4\n`endif\n\n"
            "module wb (input w_t i);\n  wa u (.i(i));\n  logic [`WW-1:0] x;\nendmodule\n`undefineall\n"},
    {.name = "pickle_expand_header_once_across_files",
     .args = {"pickle", "--expand", "--prefix", "p_", "--top", "wb", "--order", "wa.sv", "wb.sv"},
     .out = "\n\n\nparameter int WP = 2;\ntypedef logic [WP-1:0] w_t;\n\n\nmodule p_wa (input w_t i);\nendmodule\n"
            "\n\n\n\n\n\n\nmodule p_wb (input w_t i);\n  p_wa u (.i(i));\n  logic [4-1:0] x;\nendmodule\n"},
    {.name = "pickle_unguarded_header_once_across_files",
     .args = {"pickle", "ua.sv", "ub.sv"},
     .out =
         "localparam int U = 1;\n\nmodule ua; endmodule\n`undefineall\n// ub\n\nmodule ub; endmodule\n`undefineall\n"},
    {.name = "pickle_expand_unguarded_header_once_across_files",
     .args = {"pickle", "--expand", "ua.sv", "ub.sv"},
     .out = "localparam int U = 1;\n\nmodule ua; endmodule\n// ub\n\n\nmodule ub; endmodule\n"},
    // Each header of a nest on its own: nb's copies of both stand as their
    // directives, whatever order it reads them in.
    {.name = "pickle_nested_headers_once_across_files",
     .args = {"pickle", "na.sv", "nb.sv"},
     .out = "`ifndef NEST1\n`define NEST1\n`ifndef NEST2\n`define NEST2\ntypedef int n2_t;\n`endif\n\n"
            "typedef n2_t n1_t;\n`endif\n\nmodule na; endmodule\n`undefineall\n"
            "`ifndef NEST2\n`define NEST2\n`endif\n\n`ifndef NEST1\n`define NEST1\n`endif\n\nmodule nb; endmodule\n"
            "`undefineall\n"},
    {.name = "pickle_expand_nested_headers_once_across_files",
     .args = {"pickle", "--expand", "na.sv", "nb.sv"},
     .out = "\n\n\n\ntypedef int n2_t;\n\n\ntypedef n2_t n1_t;\n\n\nmodule na; endmodule\n" + std::string(12, '\n') +
            "module nb; endmodule\n"},
    // A header that reads otherwise in the second file is written again,
    // with a warning.
    {.name = "pickle_header_reads_otherwise",
     .args = {"pickle", "da.sv", "db.sv"},
     .out = "`ifdef WIDE\ntypedef logic [7:0] d_t;\n`else\ntypedef logic [3:0] d_t;\n`endif\n\nmodule da; endmodule\n"
            "`undefineall\n`define WIDE\n`ifdef WIDE\ntypedef logic [7:0] d_t;\n`else\ntypedef logic [3:0] d_t;\n"
            "`endif\n\nmodule db; endmodule\n`undefineall\n",
     .err = WIDE_AGAIN},
    {.name = "pickle_expand_header_reads_otherwise",
     .args = {"pickle", "--expand", "da.sv", "db.sv"},
     .out = "\ntypedef logic [3:0] d_t;\n\n\nmodule da; endmodule\n\n\ntypedef logic [7:0] d_t;\n\n\nmodule db; "
            "endmodule\n",
     .err = WIDE_AGAIN},
    // Inside a module it declares nothing at file level: written whole.
    {.name = "pickle_header_in_a_module",
     .args = {"pickle", "wa.sv", "mb.sv"},
     .out =
         "`ifndef W_SVH\n`define W_SVH\n`define WW 4\nparameter int WP = 2;\ntypedef logic [WP-1:0] w_t;\n`endif\n\n"
         "module wa (input w_t i);\nendmodule\n`undefineall\nmodule mb;\n`ifndef W_SVH\n`define W_SVH\n`define WW 4\n"
         "parameter int WP = 2;\ntypedef logic [WP-1:0] w_t;\n`endif\n\nendmodule\n`undefineall\n"},
    // An include a macro makes is left to the compiler of the output, so
    // plain pickle neither leaves it out nor counts on it; --expand does.
    {.name = "pickle_header_a_macro_includes",
     .args = {"pickle", "mi.sv", "wa.sv"},
     .out = "`define INC `include \"w.svh\"\n`INC\nmodule mi; endmodule\n`undefineall\n"
            "`ifndef W_SVH\n`define W_SVH\n`define WW 4\nparameter int WP = 2;\ntypedef logic [WP-1:0] w_t;\n`endif\n\n"
            "module wa (input w_t i);\nendmodule\n`undefineall\n",
     .err = "vemra: wa.sv:1:1: `w.svh` is written again here, so what it declares at file level may be declared "
            "twice: it reads otherwise here than where it was first written, or cannot be left out\n"},
    {.name = "pickle_expand_header_a_macro_includes",
     .args = {"pickle", "--expand", "wa.sv", "mi.sv"},
     .out = "\n\n\nparameter int WP = 2;\ntypedef logic [WP-1:0] w_t;\n\n\nmodule wa (input w_t i);\nendmodule\n" +
            std::string(8, '\n') + "module mi; endmodule\n"},
    // A header listed and included: the listed copy is written.
    {.name = "pickle_header_listed_and_included",
     .args = {"pickle", "hdr.svh", "inc_hdr.sv"},
     .out = "module hm; endmodule\n`undefineall\n\nmodule ih; hm u(); endmodule\n`undefineall\n",
     .err = "vemra: hdr.svh:1:8 (included by inc_hdr.sv): `hm` is declared again, and this declaration is used; "
            "hdr.svh:1:8 declared it first\n"},
    // The included copy's names are cut out with it, not renamed.
    {.name = "pickle_renamed_header_listed_and_included",
     .args = {"pickle", "--expand", "--prefix", "p_", "hdr.svh", "inc_hdr.sv"},
     .out = "module p_hm; endmodule\n\n\nmodule p_ih; p_hm u(); endmodule\n",
     .err = "vemra: hdr.svh:1:8 (included by inc_hdr.sv): `hm` is declared again, and this declaration is used; "
            "hdr.svh:1:8 declared it first\n"},
    {.name = "pickle_macro_named_header",
     .args = {"pickle", "mac.sv"},
     .out = "`define HDR \"b.sv\"\n`include `HDR\nmodule mac; endmodule\n`undefineall\n",
     .err = "vemra: mac.sv:2:1: a macro names this header, so it is left as a directive\n"},
    {.name = "pickle_every_branch",
     .args = {"--diagnostics", "short", "pickle", "-I", "inc", "cond.sv"},
     .out = "`ifdef X\nlocalparam W = 3;\n\n`else\n`include <defs.svh>\n`endif\n`undefineall\n",
     .err = "cond.sv:4:1: error[include-not-found]: cannot find `defs.svh`\n",
     .status = 1},
    {.name = "pickle_header_ends_without_line_break",
     .args = {"pickle", "glue.sv"},
     .out = "module g; endmodule // the last line\n module after; endmodule\n`undefineall\n"},
    {.name = "pickle_expand_header_ends_without_line_break",
     .args = {"pickle", "--expand", "glue.sv"},
     .out = "module g; endmodule // the last line\n module after; endmodule\n"},
    {.name = "pickle_expand_errors_fail",
     .args = {"--diagnostics", "short", "pickle", "--expand", "unk.sv"},
     .out = "`include \"nosuch.svh\"\nmodule unk; endmodule\n",
     .err = "unk.sv:1:1: error[include-not-found]: cannot find `nosuch.svh`\n",
     .status = 1},
    {.name = "pickle_failed_file",
     .args = {"pickle", "a.sv", "missing.sv"},
     .err = "vemra: missing.sv: No such file or directory (os error 2)\nvemra: 1 of 2 file(s) failed\n",
     .status = 1},

    // pickle --expand, with renaming.
    {.name = "pickle_expand",
     .args = {"pickle", "--expand", "-I", "inc", "top.sv", "a.sv", "b.sv", "enc.sv", "c.sv"},
     .out = "localparam W = 3;\n\nmodule top; a u(); endmodule : top\nmodule a; b u(); endmodule\n"
            "module b; endmodule\nmodule enc; c u(); endmodule\n`pragma protect begin_protected\n"
            "`pragma protect end_protected\nmodule c; endmodule\n"},
    {.name = "pickle_renamed",
     .args = {"pickle", "--expand", "--prefix", "p_", "--suffix", "_s", "--top", "r1", "r1.sv", "r2.sv", "r3.sv",
              "a.sv"},
     .out = "module p_r1_s; p_r2_s u(); p_pk_s::t v; endmodule : p_r1_s\n"
            "module p_r2_s; \\p_esc+_s e(); endmodule\npackage p_pk_s; typedef int t; endpackage\n"
            "module \\p_esc+_s ; ext u(); endmodule : \\p_esc+_s \n",
     .err = "vemra: r3.sv:1:16: `ext` is instantiated here and declared in no file\n"},
    {.name = "pickle_renamed_excluded",
     .args = {"pickle", "--expand", "--prefix", "x_", "--exclude-rename", "r2", "--exclude-rename", "pk", "r1.sv",
              "r2.sv"},
     .out = "module x_r1; r2 u(); pk::t v; endmodule : x_r1\nmodule r2; \\esc+ e(); endmodule\n"
            "package pk; typedef int t; endpackage\n",
     .err = "vemra: r2.sv:1:12: `esc+` is instantiated here and declared in no file\n"},
    {.name = "pickle_renamed_uses",
     .args = {"pickle", "--expand", "--prefix", "p_", "uses.sv"},
     .out = "class p_Base; endclass\ntypedef class p_Fwd;\nclass p_Holder #(type T = int); endclass\n"
            "class p_Fwd; endclass\nmodule p_top_mod; logic sig; p_user u(); endmodule\n"
            "module p_user;\n  p_Base b;\n  p_Fwd f;\n  p_Holder #(p_Base) h;\n  p_Holder #(.T(p_Base)) h2;\n"
            "  p_Holder #(p_Holder#(p_Base)) h3;\n  logic s, t;\n  assign s = p_top_mod.sig;\n"
            "  assign t = $root.p_top_mod.sig;\n  var type(p_Base) v;\n  initial b = p_Base'(b);\nendmodule\n"},
    {.name = "pickle_renamed_hidden_by_local_names",
     .args = {"pickle", "--expand", "--suffix", "_s", "hidden.sv"},
     .out = "class Base_s; endclass\nclass Holder_s #(type T = int); endclass\nmodule inner_s; logic sig; endmodule\n"
            "module outer_s #(parameter int Base = 1);\n  inner_s inner();\n  logic s;\n  assign s = inner.sig;\n"
            "  Holder_s #(Base) h;\nendmodule\n"},
    {.name = "pickle_renamed_keeps_type_uses",
     .args = with_dep_files({"pickle", "--expand", "--prefix", "p_", "--top", "dep_top", "--order"}),
     .out = "class p_Holder #(type T = int); endclass\nclass p_Arg; endclass\nclass p_Typ; endclass\n"
            "class p_Base; endclass\nmodule p_dep_user;\n  p_Holder #(p_Arg) h;\n  var type(p_Typ) v;\n  logic s;\n"
            "  initial v = p_Base'(v);\n  assign s = p_dep_top.sig;\nendmodule\n"
            "module p_dep_top; logic sig; p_dep_user u(); initial $dumpvars(0, p_dep_top); endmodule\n"},
    {.name = "pickle_renamed_unsure",
     .args = {"pickle", "--expand", "--prefix", "p_", "unsure.sv"},
     .out = "module p_top_mod; logic sig; endmodule\nmodule p_u2; defparam top_mod.P = 1; endmodule\n",
     .err = "vemra: unsure.sv:2:21: `top_mod` may name a renamed definition here, but text kept as written hides "
            "what it names, so it keeps its name\n"},
    // Without renaming nothing is unsure.
    {.name = "pickle_expand_unsure_unrenamed",
     .args = {"pickle", "--expand", "unsure.sv"},
     .out = "module top_mod; logic sig; endmodule\nmodule u2; defparam top_mod.P = 1; endmodule\n"},
    {.name = "pickle_renamed_encrypted",
     .args = {"pickle", "--expand", "--suffix", "_v2", "enc.sv", "c.sv"},
     .out = "module enc_v2; c_v2 u(); endmodule\n`pragma protect begin_protected\n`pragma protect end_protected\n"
            "module c_v2; endmodule\n",
     .err = "vemra: enc.sv: encrypted, so a name it uses inside its envelope keeps its name, and breaks if the name "
            "is renamed\n"},
};

class FilesAndPickle : public testing::TestWithParam<IndexCase> {};

TEST_P(FilesAndPickle, Run) { vemra_test::expect_run(design().dir, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, FilesAndPickle, testing::ValuesIn(INDEX_CASES),
                         [](const testing::TestParamInfo<IndexCase>& i) { return i.param.name; });

// Include diamonds: every header includes the next one twice, so a chain
// of n headers names the last one 2^n times.
struct Diamond : vemra_test::Folder {
  static constexpr int LEVELS = 20;
  // Each header's own text: a comment of `pad` bytes, then one localparam.
  Diamond(bool guarded, size_t pad) : Folder("vemra-diamond") {
    for (int i = 0; i < LEVELS; ++i) {
      std::string body = "// " + std::string(pad, 'x') + "\n";
      if (i + 1 < LEVELS) body += fmt::format("`include \"h{0}.svh\"\n`include \"h{0}.svh\"\n", i + 1);
      body += fmt::format("localparam int P{} = {};\n", i, i);
      if (guarded) body = fmt::format("`ifndef H{0}\n`define H{0}\n{1}`endif\n", i, body);
      write(fmt::format("h{}.svh", i), body);
      bytes += body.size();
    }
    // Only plain pickle reads the headers: the expansion skips the branch.
    write("top.sv", "`ifdef NEVER\n`include \"h0.svh\"\n`endif\nmodule top; endmodule\n");
  }
  size_t bytes = 0;  // of all headers
};

TEST(PickleDiamond, GuardedHeadersAreWrittenOnce) {
  Diamond d(true, 8);
  const vemra_test::Ran r = vemra_test::run(d.dir, {VEMRA_EXE, "pickle", "top.sv"}, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Each header once: the output holds every header's text and little else.
  EXPECT_LT(r.out.size(), d.bytes + 200);
  for (int i = 0; i < Diamond::LEVELS; ++i)
    EXPECT_NE(r.out.find(fmt::format("localparam int P{} = {};", i, i)), std::string::npos) << i;
}

TEST(PickleDiamond, UnguardedBlowUpFailsWithinItsBound) {
  // 2^19 copies of 1 KiB headers would make 512 MiB.
  Diamond d(false, 1024);
  const vemra_test::Ran r = vemra_test::run(d.dir, {VEMRA_EXE, "pickle", "top.sv"}, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("vemra: top.sv: inlining its includes would write more than "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("a header included again and again has no include guard"), std::string::npos) << r.err;
  // The run stopped at its bound instead of writing the whole: its peak
  // memory stays far below 512 MiB.
  EXPECT_LT(r.peak_kb, 200 * 1024);
}

// A renamed design checks as the original does: `check` of what pickle
// writes finds nothing that `check` of the files themselves does not.
struct Recheck {
  std::string name;
  std::vector<std::string> files;
  std::vector<std::string> rename;  // --prefix / --suffix and their texts
};

const std::vector<Recheck> RECHECKS = {
    {"uses_prefixed", {"uses.sv"}, {"--prefix", "p_"}},
    {"uses_suffixed", {"uses.sv"}, {"--suffix", "_s"}},
    {"hidden_prefixed", {"hidden.sv"}, {"--prefix", "p_"}},
    {"across_files", {"r1.sv", "r2.sv", "r3.sv", "uses.sv"}, {"--prefix", "x_", "--suffix", "_y"}},
};

void PrintTo(const Recheck& c, std::ostream* os) { *os << c.name; }

class PickleRechecked : public testing::TestWithParam<Recheck> {};

TEST_P(PickleRechecked, AsTheOriginal) {
  const Recheck& c = GetParam();
  const std::string exe = VEMRA_EXE;
  std::vector<std::string> check = {exe, "--diagnostics", "short", "check"};
  check.insert(check.end(), c.files.begin(), c.files.end());
  const vemra_test::Ran original = vemra_test::run(design().dir, check, {});

  std::vector<std::string> pickle = {exe, "pickle", "--expand"};
  pickle.insert(pickle.end(), c.rename.begin(), c.rename.end());
  pickle.insert(pickle.end(), c.files.begin(), c.files.end());
  const vemra_test::Ran pickled = vemra_test::run(design().dir, pickle, {});
  ASSERT_EQ(pickled.status, 0) << pickled.err;
  vemra_test::Folder out("vemra-recheck");
  out.write("all.sv", pickled.out);
  const vemra_test::Ran renamed = vemra_test::run(out.dir, {exe, "--diagnostics", "short", "check", "all.sv"}, {});
  // The findings carry their file names, and a run over several files ends
  // with a summary: only the number of findings is compared.
  auto lines = [](const std::string& s) {
    size_t n = 0;
    for (size_t at = 0; at < s.size();) {
      const size_t end = std::min(s.find('\n', at), s.size());
      if (!s.substr(at, end - at).starts_with("vemra: ")) ++n;
      at = end + 1;
    }
    return n;
  };
  EXPECT_EQ(renamed.status, original.status) << renamed.err;
  EXPECT_EQ(lines(renamed.err), lines(original.err)) << "original:\n" << original.err << "renamed:\n" << renamed.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, PickleRechecked, testing::ValuesIn(RECHECKS),
                         [](const testing::TestParamInfo<Recheck>& i) { return i.param.name; });

}  // namespace
