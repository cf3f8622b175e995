#!/usr/bin/env python3
"""The layers of the program, checked on the build's own link graph (written by LinkGraph.cmake).

  1. A library that draws nothing (the `draws-nothing:` line of layers.txt) never reaches Qt Widgets,
     Qt PrintSupport or Qt Charts, however many links away.
  2. A library links only libraries of its own layer or below (layers.txt, lowest first), and no
     libraries link each other round in a cycle (CMake accepts one between static libraries).
  3. A unit includes a header of this program only when the header's library is its own library
     or one it links (directly or through others): nothing includes upwards or sideways around
     the link graph.
  4. A class's member functions are defined in units of one library: no class spreads over two
     (a definition is a line starting with `Class::member(`, after its return type).
  5. A rules library's sources never commit: no `db.commit()` (nor `->commit()` on a database)
     outside comments. The screens commit at their edge.
  6. Only the posting road, the store and the data-upgrade steps write the ledger: no other unit
     under src/ opens a GeneralLedger or Voucher cursor for update, inserts, updates or removes their
     records through the database, inserts a variable declared of those types (`insert`,
     `insertAll`), or holds SQL that inserts into, updates or deletes from those tables.

Exit status 1 and one line per fault when anything is wrong.
  check_layers.py --graph build/link-graph.txt --layers tests/layering/layers.txt --source .
  check_layers.py --selftest        shows that each rule fails on a graph that breaks it
"""
import argparse
import os
import re
import sys
import tempfile

FORBIDDEN_FOR_RULES = ("Qt6::Widgets", "Qt6::PrintSupport", "Qt6::Charts")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# A member function defined outside its class, at the start of a line: an optional return type, then
# `Class::member(` (a template class may carry its arguments, `Class<T>::member(`).
MEMBER = re.compile(r'^(?:[A-Za-z_][\w:<>,\s*&]*?[\s*&])?(?:\w+::)*([A-Za-z_]\w*)(?:<[^<>()]*>)?::'
                    r'(~?[A-Za-z_]\w*|operator\W{1,3})\s*\(', re.M)
NAMESPACE = re.compile(r'^\s*namespace\s+([A-Za-z_]\w*)', re.M)


def read_graph(path):
    targets, sources, links = {}, {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split(" ", 2)
            if len(parts) < 3:
                continue
            kind, name, rest = parts
            if kind == "target":
                targets[name] = rest
            elif kind == "source":
                sources.setdefault(name, []).append(os.path.normpath(rest))
            elif kind == "link":
                links.setdefault(name, []).append(rest)
    return targets, sources, links


DRAWS_NOTHING = "draws-nothing:"


def read_layers(path):
    """The layers, lowest first, and the patterns of the libraries that draw nothing."""
    layers, plain = [], []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line.startswith(DRAWS_NOTHING):
                plain += [re.compile("^(" + p + ")$") for p in line[len(DRAWS_NOTHING):].split()]
            elif line:
                layers.append([re.compile("^(" + p + ")$") for p in line.split()])
    return layers, plain


def rank(layers, name):
    for i, patterns in enumerate(layers):
        if any(p.match(name) for p in patterns):
            return i
    return None


def closure(links, start):
    seen, stack = set(), [start]
    while stack:
        t = stack.pop()
        for d in links.get(t, []):
            if d not in seen:
                seen.add(d)
                stack.append(d)
    return seen


def cycles(links, names):
    """Each set of libraries (two or more, or one linking itself) that reach each other by links."""
    found, done = [], set()
    for t in sorted(names):
        if t in done:
            continue
        reached = closure(links, t)
        group = sorted(u for u in reached if u in names and t in closure(links, u))
        if group:
            done.update(group)
            found.append(group)
    return found


def check(graph, layers_path, source_root):
    targets, sources, links = read_graph(graph)
    layers, plain = read_layers(layers_path)
    ours = {t for t in targets if t.startswith("lumora")}
    faults = []

    # 1. Libraries that draw nothing stay free of widgets.
    for t in sorted(ours):
        if any(p.match(t) for p in plain):
            reached = closure(links, t)
            for bad in FORBIDDEN_FOR_RULES:
                if bad in reached:
                    faults.append(f"{t} reaches {bad}")

    # 2. Links go down or sideways within a layer, never up.
    for t in sorted(ours):
        rt = rank(layers, t)
        if rt is None:
            continue
        for d in links.get(t, []):
            rd = rank(layers, d) if d in ours else None
            if rd is not None and rd > rt:
                faults.append(f"{t} (layer {rt}) links {d} (layer {rd})")
    for group in cycles(links, ours):
        faults.append(f"libraries link each other round: {', '.join(group)}")

    # 3. Includes follow the links. A header belongs to the library listing it, or else to the
    # library listing the unit of the same name beside it.
    src = os.path.join(os.path.abspath(source_root), "src")
    owner = {}
    for t, files in sources.items():
        if t not in ours or targets[t] == "EXECUTABLE":
            continue
        for path in files:
            owner.setdefault(path, t)
    def owner_of(header):
        if header in owner:
            return owner[header]
        stem = os.path.splitext(header)[0]
        for ext in (".cpp", ".cc"):
            if stem + ext in owner:
                return owner[stem + ext]
        return None
    for t in sorted(sources):
        if t not in targets:
            continue
        allowed = closure(links, t) | {t}
        for path in sources[t]:
            if not path.endswith((".cpp", ".h", ".cc", ".hpp")) or not os.path.isfile(path):
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for inc in INCLUDE.findall(text):
                header = os.path.normpath(os.path.join(src, inc))
                if not header.startswith(src + os.sep) or not os.path.isfile(header):
                    continue
                o = owner_of(header)
                if o is not None and o not in allowed:
                    faults.append(f"{os.path.relpath(path, source_root)} ({t}) includes {inc} of {o}, which {t} does not link")

    # 4. One library per class: the units defining a class's members belong to one library.
    defined, namespaces = {}, set()
    for path, t in sorted(owner.items()):
        if not path.endswith((".cpp", ".h", ".cc", ".hpp")) or not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        namespaces.update(NAMESPACE.findall(text))
        for cls, _member in MEMBER.findall(text):
            defined.setdefault(cls, {}).setdefault(t, os.path.relpath(path, source_root))
    for cls in sorted(defined):
        if cls in namespaces or len(defined[cls]) < 2:
            continue
        where = ", ".join(f"{u} ({t})" for t, u in sorted(defined[cls].items()))
        faults.append(f"class {cls} has member functions defined in two libraries: {where}")

    faults += check_commits_and_writers(sources, targets, source_root)
    return faults


def strip_comments(text):
    """The text without // and /* */ comments (string literals are kept as they are)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            out.append(" ")
            i = n if j < 0 else j + 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


DB_COMMIT = re.compile(r'\b(?:db|database|db_)\s*(?:\.|->)\s*commit\s*\(')
LEDGER = r'(?:GeneralLedger|Voucher)'
LEDGER_WRITES = [
    re.compile(r'\b(?:dbCursor|tavixCursor)\s*<\s*' + LEDGER + r'\s*>[^;]*dbCursorForUpdate'),
    re.compile(r'\b(?:insertRecord|insertRecords|updateRecord|removeRecord)\s*\(\s*' + LEDGER + r'::dbDescriptor'),
    re.compile(r'\b(?:INSERT\s+(?:OR\s+\w+\s+)?INTO|REPLACE\s+INTO|UPDATE(?:\s+OR\s+\w+)?|DELETE\s+FROM)\s+"?'
               + LEDGER + r'\b', re.I),
]
LEDGER_VARIABLE = re.compile(r'(?:\b' + LEDGER + r'|<\s*' + LEDGER + r'\s*>)\s*&?\s*(\w+)\s*[;={(\[]')
# The units that may write the ledger, relative to the source root.
LEDGER_WRITERS = ("src/ledger/vouchers/VoucherPosting.cpp", "src/app/DataUpgrade.cpp", "src/store/")


def commits_in(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return bool(DB_COMMIT.search(strip_comments(f.read())))


def ledger_writes_in(path):
    """The first line that writes GeneralLedger or Voucher rows, or None."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = strip_comments(f.read())
    patterns = list(LEDGER_WRITES)
    names = set(LEDGER_VARIABLE.findall(text)) - {"dbDescriptor", "const"}
    if names:
        patterns.append(re.compile(r'\binsert(?:All)?\s*\(\s*(?:' + "|".join(map(re.escape, sorted(names))) + r')\s*\)'))
    for p in patterns:
        m = p.search(text)
        if m:
            return " ".join(m.group(0).split())
    return None


def check_commits_and_writers(sources, targets, source_root):
    faults = []
    # 5. Rules libraries never commit.
    for t in sorted(sources):
        if not (t.startswith("lumora") and t.endswith("_rules")) or t not in targets:
            continue
        for path in sources[t]:
            if path.endswith((".cpp", ".h", ".cc", ".hpp")) and os.path.isfile(path) and commits_in(path):
                faults.append(f"{os.path.relpath(path, source_root)} ({t}) commits: a rules library leaves that to its screen")
    # 6. One writer of the ledger.
    root = os.path.abspath(source_root)
    for folder, _dirs, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".cc", ".hpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            if any(rel == w or (w.endswith("/") and rel.startswith(w)) for w in LEDGER_WRITERS):
                continue
            found = ledger_writes_in(path)
            if found:
                faults.append(f"{rel} writes the ledger ({found}): only VoucherPosting does")
    return faults


def selftest():
    """Each rule fails on a small graph that breaks it, and a sound graph passes."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "src", "low"))
        os.makedirs(os.path.join(root, "src", "high"))
        def write(rel, text):
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        write("src/low/A.h", "")
        write("src/low/A.cpp", '#include "low/A.h"\n')
        write("src/high/B.h", "")
        write("src/high/B.cpp", '#include "high/B.h"\n#include "low/A.h"\n'
                                'namespace high {\n}\nint high::helper() { return 0; }\n'
                                'const char* B::name() const\n{\n    return A::name();\n}\n')
        layers = os.path.join(root, "layers.txt")
        write("layers.txt", "draws-nothing: lumora_.*_rules lumora_plain\nlumora_low_rules lumora_plain lumora_side\nlumora_high\n")
        base = (f"target lumora_low_rules STATIC_LIBRARY\ntarget lumora_high STATIC_LIBRARY\n"
                f"target lumora_plain STATIC_LIBRARY\ntarget lumora_side STATIC_LIBRARY\n"
                f"target Qt6::Widgets INTERFACE_LIBRARY\ntarget Qt6::Core INTERFACE_LIBRARY\n"
                f"source lumora_low_rules {root}/src/low/A.cpp\nsource lumora_low_rules {root}/src/low/A.h\n"
                f"source lumora_high {root}/src/high/B.cpp\nsource lumora_high {root}/src/high/B.h\n"
                f"link lumora_low_rules Qt6::Core\nlink lumora_high lumora_low_rules\nlink lumora_high Qt6::Widgets\n")
        cases = {
            "sound": ("", "", 0),
            "rules reach widgets": ("link Qt6::Core Qt6::Widgets\n", "", 1),
            "link upwards": ("link lumora_low_rules lumora_high\n", "", 1),
            "library that draws nothing reaches widgets": ("link lumora_plain lumora_side\nlink lumora_side Qt6::Widgets\n", "", 1),
            "sound with a drawing library beside one that draws nothing": ("link lumora_side lumora_plain\nlink lumora_side Qt6::Widgets\n", "", 0),
            "cycle within a layer": ("link lumora_plain lumora_side\nlink lumora_side lumora_plain\n", "", 1),
            "cycle of three within a layer": ("link lumora_plain lumora_side\nlink lumora_side lumora_low_rules\nlink lumora_low_rules lumora_plain\n", "", 1),
            "library linking itself": ("link lumora_side lumora_side\n", "", 1),
            "include upwards": ("", '#include "high/B.h"\n', 1),
            "sound with a namespace's functions in both": ("", "int high::other() { return 1; }\n", 0),
            "class in two libraries": ("", "static int counter = 0;\nconst char*\nB::other(int n)\n{\n    return nullptr;\n}\n", 1),
            "class template in two libraries": ("", "template <class T> void B<T>::~B() {}\n", 1),
            "rules library commits": ("", "void save() { db.commit(); }\n", 1),
            "rules library commits through a pointer": ("", "void save(dbDatabase* database) { database->commit(); }\n", 1),
            "sound with a commit in a comment and another commit": ("", "// db.commit() is the screen's\n"
                                                                "/* db.commit(); */ void f() { file.commit(); }\n", 0),
            "update cursor on the headers": ("", "void f() { dbCursor<GeneralLedger> c(dbCursorForUpdate); }\n", 1),
            "sound with a read cursor on the lines": ("", "void f() { dbCursor<Voucher> c; c.select(); }\n", 0),
            "line updated through the database": ("", "void f(Voucher v) { db.updateRecord(Voucher::dbDescriptor(), 1, &v); }\n", 1),
            "header inserted": ("", "void f() { GeneralLedger header; insert(header); }\n", 1),
            "lines inserted together": ("", "void f() { std::vector<Voucher> lines; insertAll(lines); }\n", 1),
            "SQL deleting lines": ("", 'const char* q = "DELETE FROM Voucher WHERE oid = ?1";\n', 1),
            "SQL updating headers": ("", 'const char* q = "update GeneralLedger set type = 4";\n', 1),
            "sound with SQL on a sample table": ("", 'const char* q = "DELETE FROM VoucherSample WHERE oid = ?1";\n', 0),
        }
        ok = True
        graph = os.path.join(root, "graph.txt")
        def judge(name, graph_text, layers_path, expect_faults):
            nonlocal ok
            write("graph.txt", graph_text)
            faults = check(graph, layers_path, root)
            if bool(faults) != bool(expect_faults):
                print(f"selftest '{name}': expected {'faults' if expect_faults else 'none'}, got {faults}")
                ok = False
        for name, (extra_links, extra_include, expect_faults) in cases.items():
            write("src/low/A.cpp", '#include "low/A.h"\nconst char* A::name() { return "A"; }\n' + extra_include)
            judge(name, base + extra_links, layers, expect_faults)
        # The program's own layers order the ledger areas: closing, accounts, vouchers, then the quick
        # book and the online import side by side.
        own_layers = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layers.txt")
        areas = ("closing", "accounts", "vouchers", "quickbook", "online")
        area_graph = "".join(f"target lumora_ledger_{a}_rules STATIC_LIBRARY\n" for a in areas)
        area_cases = {
            "vouchers over closing": ("vouchers", "closing", 0),
            "quick book over accounts": ("quickbook", "accounts", 0),
            "online import beside the quick book": ("online", "quickbook", 0),
            "closing over accounts": ("closing", "accounts", 1),
            "accounts over vouchers": ("accounts", "vouchers", 1),
            "vouchers over the online import": ("vouchers", "online", 1),
        }
        for name, (user, used, expect_faults) in area_cases.items():
            judge(name, area_graph + f"link lumora_ledger_{user}_rules lumora_ledger_{used}_rules\n", own_layers, expect_faults)
        write("graph.txt", base)
        # The posting road and the store may write the ledger.
        write("src/low/A.cpp", '#include "low/A.h"\n')
        for allowed in ("src/ledger/vouchers/VoucherPosting.cpp", "src/store/Database.cpp"):
            os.makedirs(os.path.join(root, os.path.dirname(allowed)), exist_ok=True)
            write(allowed, "void f() { dbCursor<GeneralLedger> c(dbCursorForUpdate); }\n")
        faults = check(graph, layers, root)
        if faults:
            print(f"selftest 'the posting road writes': expected none, got {faults}")
            ok = False
        return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--graph")
    ap.add_argument("--layers")
    ap.add_argument("--source")
    ap.add_argument("--selftest", action="store_true")
    a = ap.parse_args()
    if a.selftest:
        return 0 if selftest() else 1
    faults = check(a.graph, a.layers, a.source)
    for f in faults:
        print("LAYER", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
