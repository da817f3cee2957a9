// Builds syntax trees from the token stream of the generated corpus, nested
// the way a parser nests them (files, directives, design units, items, blocks,
// brackets, expressions, names and literals, with the trivia in between), and
// reports the build speed and the tree's memory per input byte.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "corpus.hpp"
#include "vemra_tree/tree.hpp"

namespace {

// Token kinds come first and node kinds start at 400. PUNCT plus a byte stays below 400: PUNCT is
// 8, so ';' (59) gives 67 and byte 255 gives 263. Punctuation therefore never collides with a node
// kind.
enum class K : uint16_t {
  WHITESPACE,
  LINE_COMMENT,
  BLOCK_COMMENT,
  IDENT,
  KEYWORD,
  NUMBER,
  STRING,
  DIRECTIVE_NAME,
  PUNCT,  // + the character
  SOURCE_FILE = 400,
  DIRECTIVE,
  MODULE_DECL,
  ITEM,
  BLOCK,
  PAREN,
  DIMENSION,
  EXPR,
  NAME_REF,
  LITERAL,
};

// Maps kinds to and from the raw 16-bit value the tree stores by plain casts, with no range check.
struct Lang {
  using Kind = K;
  static K kind_from_raw(uint16_t raw) { return static_cast<K>(raw); }
  static uint16_t kind_to_raw(K k) { return static_cast<uint16_t>(k); }
};

struct Tok {
  // Byte offsets into the file's text, with the end exclusive.
  uint32_t start, end;
  K kind;
};

bool ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// A rough lexer: enough to give the builder a realistic stream of tokens.
std::vector<Tok> tokens(std::string_view t) {
  // Matched against each whole word after it is lexed. Directive names keep their backtick, so
  // they never match.
  static const std::string_view keywords[] = {
      "module",    "endmodule", "begin",   "end", "input", "output", "logic",   "parameter",  "int",  "real", "assign",
      "always_ff", "posedge",   "negedge", "or",  "if",    "else",   "initial", "localparam", "time", "bit"};
  std::vector<Tok> out;
  // Each branch advances i past one token and sets its kind; the token is then recorded as [s, i).
  for (size_t i = 0; i < t.size();) {
    size_t s = i;
    char c = t[i];
    K k;
    if (c == ' ' || c == '\n' || c == '\t') {
      while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\t')) ++i;
      k = K::WHITESPACE;
    } else if (t.substr(i, 2) == "//") {
      // With no newline left, find returns npos and min clamps the comment to the end of the text.
      i = std::min(t.size(), t.find('\n', i));
      k = K::LINE_COMMENT;
    } else if (t.substr(i, 2) == "/*") {
      i = std::min(t.size(), t.find("*/", i) + 2);
      k = K::BLOCK_COMMENT;
    } else if (c == '"') {
      i = std::min(t.size(), t.find('"', i + 1) + 1);
      k = K::STRING;
    } else if (c >= '0' && c <= '9') {
      while (i < t.size() && (ident_char(t[i]) || t[i] == '.' || t[i] == '\'')) ++i;
      k = K::NUMBER;
    } else if (ident_char(c) || c == '`') {
      ++i;
      while (i < t.size() && ident_char(t[i])) ++i;
      // A backtick starts a DIRECTIVE_NAME such as `define. $ counts as an identifier character,
      // so $display is an IDENT.
      k = c == '`' ? K::DIRECTIVE_NAME : K::IDENT;
      for (std::string_view kw : keywords)
        if (t.substr(s, i - s) == kw) k = K::KEYWORD;
    } else {
      ++i;
      // Any other byte is a one-character token whose kind is PUNCT plus the byte; the cast
      // through unsigned char keeps bytes above 127 from going negative.
      k = static_cast<K>(static_cast<uint16_t>(K::PUNCT) + static_cast<unsigned char>(c));
    }
    out.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(i), k});
  }
  return out;
}

// True for WHITESPACE, LINE_COMMENT and BLOCK_COMMENT, the first three values.
bool trivia(K k) { return k <= K::BLOCK_COMMENT; }

// Nests the tokens as a parser would: trivia go before the nodes that start
// at the next token; a directive runs to the end of its line.
vemra_tree::Tree<Lang> build(std::string_view text, const std::vector<Tok>& toks) {
  vemra_tree::Builder<Lang> b;
  // Mirrors the builder's open nodes, so the code can ask which node is innermost.
  std::vector<K> open;  // what each open node ends at
  auto start = [&](K kind) {
    b.start_node(kind);
    open.push_back(kind);
  };
  auto finish = [&] {
    // Refuses to close the SOURCE_FILE node, so a stray closer can never close the file early.
    if (open.size() < 2) return;  // the file node closes last
    b.finish_node();
    open.pop_back();
  };
  start(K::SOURCE_FILE);
  for (size_t i = 0; i < toks.size(); ++i) {
    const Tok& tk = toks[i];
    std::string_view s = text.substr(tk.start, tk.end - tk.start);
    // A directive ends at the first whitespace token holding a newline. It is closed before that
    // whitespace is added, so the newline falls outside the directive.
    if (open.back() == K::DIRECTIVE && tk.kind == K::WHITESPACE && s.find('\n') != std::string_view::npos) finish();
    if (trivia(tk.kind)) {
      b.token(tk.kind, s);
      continue;
    }
    // The order of checks matters: a file-level directive name, module and begin open their own
    // nodes, and only otherwise does a token at module or block level start an ITEM; end and
    // endmodule never do. A begin straight inside a module thus opens a BLOCK with no ITEM around
    // it.
    bool item_level = open.back() == K::MODULE_DECL || open.back() == K::BLOCK;
    if (tk.kind == K::DIRECTIVE_NAME && open.back() == K::SOURCE_FILE) {
      start(K::DIRECTIVE);
    } else if (s == "module") {
      start(K::MODULE_DECL);
    } else if (s == "begin") {
      start(K::BLOCK);
    } else if (item_level && s != "end" && s != "endmodule") {
      start(K::ITEM);
    }
    // Opened after any ITEM, so the bracket token and its contents sit inside that item.
    if (s == "(") {
      start(K::PAREN);
    } else if (s == "[") {
      start(K::DIMENSION);
    }
    // = or <= is added to the current node and then opens an EXPR for the right-hand side; inside
    // an EXPR it stays a plain token. In assign y = a + b; the EXPR holds a + b and is closed by
    // the ;.
    if ((s == "=" || s == "<=") && open.back() != K::EXPR) {
      b.token(tk.kind, s);
      start(K::EXPR);
      continue;
    }
    if (s == ")" || s == "]" || s == ";" || s == ",") {
      // Closes at most one EXPR; the separator itself is then added to the enclosing node.
      if (open.back() == K::EXPR) finish();
    }
    // Each identifier, number, string and macro usage outside a directive becomes a one-token
    // NAME_REF or LITERAL leaf. A directive's own name stays a bare token inside its DIRECTIVE.
    if (tk.kind == K::IDENT || tk.kind == K::NUMBER || tk.kind == K::STRING ||
        (tk.kind == K::DIRECTIVE_NAME && open.back() != K::DIRECTIVE)) {
      start(tk.kind == K::IDENT ? K::NAME_REF : K::LITERAL);
      b.token(tk.kind, s);
      finish();
      continue;
    }
    b.token(tk.kind, s);
    // A closing bracket closes its matching node only when that node is innermost; otherwise the
    // node stays open.
    if ((s == ")" && open.back() == K::PAREN) || (s == "]" && open.back() == K::DIMENSION)) finish();
    if (s == ";" && open.back() == K::ITEM) finish();
    // Closing the BLOCK may expose the ITEM that opened it, as in always_ff ... begin ... end, and
    // that ITEM is closed too.
    if (s == "end" && open.back() == K::BLOCK) {
      finish();
      if (open.back() == K::ITEM) finish();
    }
    if (s == "endmodule") {
      // An end label follows on the same line.
      while (i + 2 < toks.size() && text.substr(toks[i + 1].start, 1) != "\n") {
        ++i;
        std::string_view t2 = text.substr(toks[i].start, toks[i].end - toks[i].start);
        b.token(toks[i].kind, t2);
        if (toks[i].kind == K::IDENT) break;
      }
      // Then closes the innermost open node.
      finish();
    }
  }
  // Closes everything still open, the file node included, bypassing the guard in finish.
  for (; !open.empty(); open.pop_back()) b.finish_node();
  return b.finish();
}

struct Input {
  std::string text;
  std::vector<Tok> toks;
};

// The corpus cut into files of about 64 KiB, as a design of many files is.
const std::vector<Input>& files() {
  static const std::vector<Input> f = [] {
    std::vector<Input> out;
    const std::string t = vemra_bench::corpus(16u << 20);
    for (size_t at = 0; at < t.size();) {
      // Cuts after the first blank line at or past 64 KiB from at. With at = 0 and a blank line at
      // 65,600, the file ends at 65,602, just after it. With no blank line left, the rest of the
      // text becomes the last file.
      size_t end = t.find("\n\n", std::min(t.size(), at + (64u << 10)));
      end = end == std::string::npos ? t.size() : end + 2;
      Input in{t.substr(at, end - at), {}};
      in.toks = tokens(in.text);
      out.push_back(std::move(in));
      at = end;
    }
    return out;
  }();
  return f;
}

void BM_BuildManyFiles(benchmark::State& state) {
  // Input bytes and tokens are summed once before timing; tree_bytes is reset each iteration and
  // so holds one pass.
  size_t bytes = 0, tree_bytes = 0, toks = 0;
  for (const Input& in : files()) {
    bytes += in.text.size();
    toks += in.toks.size();
  }
  for (auto _ : state) {
    tree_bytes = 0;
    for (const Input& in : files()) {
      auto t = build(in.text, in.toks);
      tree_bytes += t.memory_bytes();
      benchmark::DoNotOptimize(t);
    }
  }
  // Nodes are counted after timing, on a fresh build, adding one for each enter event of a
  // preorder walk.
  size_t nodes = 0;
  for (const Input& in : files()) {
    auto t = build(in.text, in.toks);
    for (auto ev : t.root().preorder()) nodes += ev.enter();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["tree_bytes_per_input_byte"] = static_cast<double>(tree_bytes) / static_cast<double>(bytes);
  state.counters["input_bytes_per_token"] = static_cast<double>(bytes) / static_cast<double>(toks);
  state.counters["nodes_per_token"] = static_cast<double>(nodes) / static_cast<double>(toks);
}
BENCHMARK(BM_BuildManyFiles)->Unit(benchmark::kMillisecond);

// Every file's tree, built once for the walking benchmarks.
struct Built {
  std::vector<vemra_tree::Tree<Lang>> trees;
  size_t bytes = 0;
};
// Built once and shared by both walking benchmarks, so they time only the walks.
const Built& built() {
  static const Built b = [] {
    Built out;
    for (const Input& in : files()) {
      out.trees.push_back(build(in.text, in.toks));
      out.bytes += in.text.size();
    }
    return out;
  }();
  return b;
}

void BM_WalkWithTokens(benchmark::State& state) {
  const auto& [trees, bytes] = built();
  for (auto _ : state) {
    size_t seen = 0;
    for (const auto& t : trees)
      for (auto ev : t.root().preorder_with_tokens()) seen += ev.item.range().len();
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WalkWithTokens)->Unit(benchmark::kMillisecond);

void BM_NextToken(benchmark::State& state) {
  const auto& [trees, bytes] = built();
  for (auto _ : state) {
    size_t seen = 0;
    for (const auto& t : trees)
      for (auto k = t.root().first_token(); k; k = k->next_token()) seen += k->text_len();
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_NextToken)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
