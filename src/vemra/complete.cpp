/*
 * Answers shell completion requests and describes the command line as JSON, both taken from the
 * PROGRAM table. candidates replays the words before the cursor to find the command, the options
 * in scope and any option still waiting for a value. It then prints candidates for the last word,
 * one per line: a value with an optional tab and help, or a `:file` or `:dir` marker. The bash,
 * zsh and fish scripts returned by script() call `vemra __complete` with those words and turn the
 * markers into the shell's own path completion. describe writes the whole table as one JSON
 * object.
 */
#include "vemra/complete.hpp"

#include <fmt/format.h>

namespace vemra::complete {

using namespace cli::table;

namespace {

// Collects candidate lines, keeping only values that start with cur, the word being typed. An
// empty help adds no tab.
struct Out {
  std::string text;
  std::string_view cur;
  void add(std::string_view value, std::string_view help) {
    if (!value.starts_with(cur)) return;
    text += value;
    if (!help.empty()) {
      text += '\t';
      text += help;
    }
    text += '\n';
  }
};

// Lists candidates for one option value. A choice gives the names starting with `typed`, each
// printed with `prefix` in front; a file or directory hint gives a path marker; anything else adds
// nothing. Because matching uses `typed` but printing adds `prefix`, a `--name=val` word is
// matched on its value yet returned whole.
void values_of(Out& out, const Arg& a, std::string_view typed, std::string_view prefix) {
  if (a.kind == Kind::Choice) {
    for (const auto& v : a.values) {
      if (!v.name.starts_with(typed)) continue;
      out.text += fmt::format("{}{}", prefix, v.name);
      if (!v.help.empty()) out.text += fmt::format("\t{}", v.help);
      out.text += '\n';
    }
  } else if (a.hint == Hint::Dir) {
    out.text += ":dir\n";
  } else if (a.hint == Hint::File) {
    out.text += ":file\n";
  }
}

}  // namespace

std::string candidates(const std::vector<std::string>& words) {
  // The last word is the one being completed and may be empty. Only the words before it are
  // replayed.
  std::string cur = words.empty() ? std::string() : words.back();
  size_t before = words.empty() ? 0 : words.size() - 1;
  const Command* cmd = nullptr;
  const Arg* expecting = nullptr;
  bool only_positional = false;
  std::vector<const Arg*> scope;
  // The options in scope are the global ones plus the command's, or the root builtins while no
  // command is known. rescope must run again whenever cmd changes.
  auto rescope = [&] {
    scope.clear();
    for (const Arg& a : PROGRAM.global->args) scope.push_back(&a);
    if (cmd)
      for (const Arg* a : args_of(*cmd)) scope.push_back(a);
    else
      for (const Arg& a : PROGRAM.root_builtins) scope.push_back(&a);
  };
  rescope();
  auto by_long = [&](std::string_view n) -> const Arg* {
    for (const Arg* a : scope)
      if (!a->long_name.empty() && a->long_name == n) return a;
    return nullptr;
  };
  auto by_short = [&](char c) -> const Arg* {
    for (const Arg* a : scope)
      if (a->short_name == c) return a;
    return nullptr;
  };
  const Arg* single_positional_given = nullptr;

  for (size_t i = 0; i < before; ++i) {
    const std::string& w = words[i];
    // The word after a value-taking option is that option's value, whatever it looks like: in `-o
    // -x`, -x is the value of -o.
    if (expecting) {
      expecting = nullptr;
      continue;
    }
    if (!only_positional && w == "--") {
      only_positional = true;
      continue;
    }
    // A lone "-" and any word after "--" count as positional. The first positional word names the
    // command; if it yields none, cmd stays null and the next such word is tried.
    if (only_positional || w.size() < 2 || w[0] != '-') {
      if (!cmd) {
        cmd = find_command(w);
        rescope();
      } else {
        // Any later positional marks the last non-repeatable positional in scope as given, so its
        // choices are not offered again.
        for (const Arg* a : scope)
          if (a->positional() && !a->repeatable) single_positional_given = a;
      }
      continue;
    }
    if (w[1] == '-') {
      // --name=value carries its own value, so nothing waits for the next word.
      if (w.find('=') != std::string::npos) continue;
      const Arg* a = by_long(std::string_view(w).substr(2));
      if (a && a->takes_value()) expecting = a;
      continue;
    }
    // A short cluster such as -vo is read letter by letter, and an unknown letter ends it. A
    // value-taking letter also ends it, and waits for the next word only when it is last; in
    // -ofile the rest of the word is the value.
    for (size_t j = 1; j < w.size(); ++j) {
      const Arg* a = by_short(w[j]);
      if (!a) break;
      if (a->takes_value()) {
        if (j + 1 == w.size()) expecting = a;
        break;
      }
    }
  }

  Out out{{}, cur};
  if (expecting) {
    // The word under the cursor is a value, so only that option's values are offered.
    values_of(out, *expecting, cur, "");
    return out.text;
  }
  if (!only_positional && cur.starts_with("--") && cur.find('=') != std::string::npos) {
    size_t eq = cur.find('=');
    const Arg* a = by_long(std::string_view(cur).substr(2, eq - 2));
    if (a && a->takes_value()) {
      // Values of --name= are matched on the text after '=' and returned with "--name=" in front.
      // An unknown name, or one that takes no value, gives no candidates.
      std::string prefix = cur.substr(0, eq + 1);
      Out values{{}, ""};
      values_of(values, *a, std::string_view(cur).substr(eq + 1), prefix);
      return values.text;
    }
    return {};
  }
  if (!only_positional && cur.starts_with("-")) {
    for (const Arg* a : scope) {
      if (a->positional()) continue;
      // A help switch is always described as "Print help", whatever its own help text says.
      std::string_view help = a->kind == Kind::Help ? "Print help" : a->help;
      if (!a->long_name.empty()) out.add(fmt::format("--{}", a->long_name), help);
      // Short forms are offered only while the word does not start with "--". So "-" lists both
      // forms, while "--v" lists long names only.
      if (a->short_name && !cur.starts_with("--")) out.add(fmt::format("-{}", a->short_name), help);
    }
    return out.text;
  }
  if (!cmd) {
    // Without a command, the candidates are the command names and aliases, each shown with the
    // command's about text.
    for (const Command& c : PROGRAM.commands) {
      out.add(c.name, c.about);
      if (!c.alias.empty()) out.add(c.alias, c.about);
    }
    return out.text;
  }
  bool files = false;
  for (const Arg* a : scope) {
    if (!a->positional()) continue;
    if (a->kind == Kind::Choice) {
      if (a != single_positional_given) values_of(out, *a, cur, "");
    } else if (!a->prefix.empty()) {
      out.add(a->prefix, a->help);
    } else if (a->hint != Hint::None) {
      files = true;
    }
  }
  // All path-hinted positionals share one `:file` marker, even when the hint is a directory.
  if (files) out.text += ":file\n";
  return out.text;
}

namespace {

// Bash sends __complete the words from the first argument through the cursor word and keeps each
// line's text before the tab. It filters those candidates again by cur and adds compgen paths when
// a marker arrives. Since --name= candidates come back whole, the text up to '=' is stripped when
// '=' breaks words.
constexpr std::string_view BASH = R"(# bash completion for vemra; load with: source <(vemra completion bash)
_vemra() {
    local cur words cword
    if declare -F _get_comp_words_by_ref >/dev/null 2>&1; then
        _get_comp_words_by_ref -n =: cur words cword
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi
    local line paths= c
    local -a candidates=()
    while IFS= read -r line; do
        case $line in
            :file) paths=file ;;
            :dir) paths=dir ;;
            *) candidates+=("${line%%$'\t'*}") ;;
        esac
    done < <(vemra __complete "${words[@]:1:cword}" 2>/dev/null)
    COMPREPLY=()
    for c in "${candidates[@]}"; do
        [[ $c == "$cur"* ]] && COMPREPLY+=("$c")
    done
    if [[ -n $paths ]]; then
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        if [[ $paths == dir ]]; then
            COMPREPLY+=($(compgen -d -- "$cur"))
        else
            COMPREPLY+=($(compgen -f -- "$cur"))
        fi
    fi
    # Where '=' breaks words, bash replaces only the text after it.
    if [[ $cur == *=* && $COMP_WORDBREAKS == *=* ]]; then
        COMPREPLY=("${COMPREPLY[@]#*=}")
    fi
    return 0
}
complete -F _vemra vemra
)";

// Zsh sends words two through CURRENT. Lines with a tab go to _describe, with colons in the value
// escaped because _describe splits value from help at ':'; the other lines go to compadd.
// Autoloaded, the function completes at once; sourced, it registers itself through compdef.
constexpr std::string_view ZSH = R"(#compdef vemra
# zsh completion for vemra; put it in $fpath as _vemra, or load it after
# compinit with: source <(vemra completion zsh)
_vemra() {
    local line paths= ret=1
    local -a described plain
    for line in "${(@f)$(vemra __complete "${(@)words[2,CURRENT]}" 2>/dev/null)}"; do
        case $line in
            '') ;;
            :file) paths=file ;;
            :dir) paths=dir ;;
            *$'\t'*) described+=("${${line%%$'\t'*}//:/\\:}:${line#*$'\t'}") ;;
            *) plain+=("$line") ;;
        esac
    done
    if (( ${#described} )); then _describe -t values vemra described && ret=0; fi
    if (( ${#plain} )); then compadd -a plain && ret=0; fi
    if [[ $paths == file ]]; then _files && ret=0; fi
    if [[ $paths == dir ]]; then _files -/ && ret=0; fi
    return ret
}

if [[ $zsh_eval_context[-1] == loadautofunc ]]; then
    _vemra "$@"
elif (( $+functions[compdef] )); then
    compdef _vemra vemra
fi
)";

// Fish passes the words before the cursor, minus the program name, plus the current token. Lines
// are printed unchanged, so fish shows the text after a tab as the description, and the markers
// call fish's own path completion.
constexpr std::string_view FISH = R"(# fish completion for vemra; load with: vemra completion fish | source
function __vemra_complete
    set -l words (commandline -opc)
    set -e words[1]
    set -l cur (commandline -ct)
    for line in (vemra __complete $words "$cur" 2>/dev/null)
        switch $line
            case :file
                __fish_complete_path "$cur"
            case :dir
                __fish_complete_directories "$cur"
            case '*'
                printf '%s\n' $line
        end
    end
end
complete -c vemra -k -f -a '(__vemra_complete)'
)";

// JSON text of a string.
std::string js(std::string_view s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': o += "\\\""; break;
      case '\\': o += "\\\\"; break;
      case '\n': o += "\\n"; break;
      case '\t': o += "\\t"; break;
      default:
        if (c < 0x20) o += fmt::format("\\u{:04x}", c);
        else o += static_cast<char>(c);
    }
  }
  return o + "\"";
}

std::string_view kind_name(Kind k) {
  switch (k) {
    case Kind::Switch: return "switch";
    case Kind::Path: return "path";
    case Kind::Text: return "text";
    case Kind::Unsigned: return "unsigned";
    case Kind::Choice: return "choice";
    case Kind::Help: return "help";
    case Kind::Version: return "version";
  }
  // Reached only for a value outside the listed enumerators, which is then named "switch".
  return "switch";
}

std::string arg_json(const Arg& a) {
  // Optional fields are omitted when empty, and a short_name of zero means there is no short form.
  // positional, repeatable and required are always written, as true or false.
  std::string o = fmt::format("{{\"id\":{},\"kind\":{}", js(a.id), js(kind_name(a.kind)));
  if (a.short_name) o += fmt::format(",\"short\":{}", js(std::string(1, a.short_name)));
  if (!a.long_name.empty()) o += fmt::format(",\"long\":{}", js(a.long_name));
  if (!a.value_name.empty()) o += fmt::format(",\"value_name\":{}", js(a.value_name));
  o += fmt::format(",\"positional\":{},\"repeatable\":{},\"required\":{}", a.positional(), a.repeatable, a.required);
  if (!a.default_value.empty()) o += fmt::format(",\"default\":{}", js(a.default_value));
  if (!a.env.empty()) o += fmt::format(",\"env\":{}", js(a.env));
  if (!a.prefix.empty()) o += fmt::format(",\"prefix\":{}", js(a.prefix));
  o += fmt::format(",\"help\":{}", js(a.help));
  if (!a.values.empty()) {
    o += ",\"possible_values\":[";
    for (size_t i = 0; i < a.values.size(); ++i)
      o += fmt::format("{}{{\"name\":{},\"help\":{}}}", i ? "," : "", js(a.values[i].name), js(a.values[i].help));
    o += "]";
  }
  return o + "}";
}

std::string group_json(const Group& g) {
  std::string o =
      fmt::format("{{\"name\":{},\"about\":{},\"long_about\":{},\"args\":[", js(g.name), js(g.about), js(g.long_about));
  for (size_t i = 0; i < g.args.size(); ++i) o += (i ? "," : "") + arg_json(g.args[i]);
  return o + "]}";
}

}  // namespace

// Returns an empty string for a shell value outside the three cases.
std::string script(cmd::completion::Shell shell) {
  switch (shell) {
    case cmd::completion::Shell::Bash: return std::string(BASH);
    case cmd::completion::Shell::Zsh: return std::string(ZSH);
    case cmd::completion::Shell::Fish: return std::string(FISH);
  }
  return {};
}

std::string describe() {
  // The object holds the program's name, version, about text, global group, both builtin lists and
  // every command. Each command item is either a group or a single arg, and each relation is
  // written as conflicts or requires with the two argument ids.
  std::string o = fmt::format("{{\"name\":{},\"version\":{},\"about\":{},\"global\":{},\"builtins\":[",
                              js(PROGRAM.name), js(PROGRAM.version), js(PROGRAM.about), group_json(*PROGRAM.global));
  for (size_t i = 0; i < PROGRAM.root_builtins.size(); ++i) o += (i ? "," : "") + arg_json(PROGRAM.root_builtins[i]);
  o += "],\"command_builtins\":[";
  for (size_t i = 0; i < PROGRAM.command_builtins.size(); ++i)
    o += (i ? "," : "") + arg_json(PROGRAM.command_builtins[i]);
  o += "],\"commands\":[";
  for (size_t c = 0; c < PROGRAM.commands.size(); ++c) {
    const Command& k = PROGRAM.commands[c];
    o += fmt::format("{}{{\"name\":{},", c ? "," : "", js(k.name));
    if (!k.alias.empty()) o += fmt::format("\"alias\":{},", js(k.alias));
    o += fmt::format("\"about\":{},\"items\":[", js(k.about));
    for (size_t i = 0; i < k.items.size(); ++i) {
      const Item& it = k.items[i];
      o += i ? "," : "";
      o += it.group ? fmt::format("{{\"group\":{}}}", group_json(*it.group))
                    : fmt::format("{{\"arg\":{}}}", arg_json(*it.arg));
    }
    o += "],\"relations\":[";
    for (size_t i = 0; i < k.relations.size(); ++i) {
      const Relation& r = k.relations[i];
      o += fmt::format("{}{{\"rule\":{},\"arg\":{},\"other\":{}}}", i ? "," : "",
                       js(r.kind == RelationKind::Conflicts ? "conflicts" : "requires"), js(r.a), js(r.b));
    }
    o += "]}";
  }
  // The document ends with a newline, so it can be printed as it is.
  return o + "]}\n";
}

}  // namespace vemra::complete
