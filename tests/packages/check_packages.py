#!/usr/bin/env python3
"""Checks that the Debian package list brings in everything the build reads and the tests call.

From a configured and built build directory it gathers
  - the files the compiler read (ninja's dependency log, or the .d files of other generators),
  - the libraries the link lines use (absolute paths, and -l flags resolved the way the linker does),
  - the CMake files configure read, the pkg-config files of the modules it asked for,
  - the build's own programs (compiler, archiver, cmake, ninja, pkg-config, moc, uic, rcc),
  - the libraries the built programs load,
  - the programs the tests start and the python3 modules they import,
  - the locales the tests run under (glibc's files of each),
maps each to its installed Debian package (dpkg -S, batched), and fails naming every package, with one of
its files, that the list does not bring in through Depends / Pre-Depends / Provides of the installed
packages (Essential and required packages count as present: every Debian system has them).

Files no package owns (ccache, /usr/local, a home folder) are not dependencies of the list; the ccache
launcher is skipped outright.

  check_packages.py --build DIR --source DIR --list FILE [--program NAME]... [--module NAME]... [--locale NAME]...
  check_packages.py ... --without PACKAGE   runs the check against the list lacking PACKAGE and passes
                                            only when that check fails naming PACKAGE
"""
import argparse
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

DEBIAN_PATH = ["/usr/sbin", "/usr/bin", "/sbin", "/bin"]
LAUNCHERS = {"ccache", "sccache", "distcc"}


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def read_list(path):
    names = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                names.append(line)
    return names


# ---------------------------------------------------------------- installed packages and the closure

def installed_packages():
    fmt = "${Package}\t${Status}\t${Essential}\t${Priority}\t${Pre-Depends}\t${Depends}\t${Provides}\n"
    out = run(["dpkg-query", "-W", "-f=" + fmt]).stdout
    pkgs = {}
    provides = {}
    for line in out.splitlines():
        f = line.split("\t")
        if len(f) < 7 or not f[1].endswith(" installed"):
            continue
        p = pkgs.setdefault(f[0], {"base": False, "deps": []})
        p["base"] = p["base"] or f[2] == "yes" or f[3] == "required"
        p["deps"] += parse_relations(f[4]) + parse_relations(f[5])
        for g in parse_relations(f[6]):
            for name in g:
                provides.setdefault(name, set()).add(f[0])
    return pkgs, provides


def parse_relations(field):
    """'a (>= 1), b | c:any' -> [['a'], ['b', 'c']]"""
    groups = []
    for group in field.split(","):
        alts = []
        for alt in group.split("|"):
            name = alt.strip().split(" ", 1)[0].split("(", 1)[0].split(":", 1)[0]
            if name:
                alts.append(name)
        if alts:
            groups.append(alts)
    return groups


def satisfy(group, pkgs, provides):
    """The installed packages that satisfy a dependency: the first alternative that is installed, as
    such or through the packages that provide it."""
    for name in group:
        if name in pkgs:
            return {name}
        if provides.get(name):
            return set(provides[name])
    return set()


def closure(listed, pkgs, provides):
    todo = [p for p in pkgs if pkgs[p]["base"]] + [p for p in listed if p in pkgs]
    seen = set(todo)
    while todo:
        for group in pkgs[todo.pop()]["deps"]:
            for dep in satisfy(group, pkgs, provides) - seen:
                seen.add(dep)
                todo.append(dep)
    return seen


# ---------------------------------------------------------------- what the build reads

def cache_values(build):
    values = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r"^([A-Za-z0-9_.+-]+):[A-Z]+=(.*)$", line.rstrip("\n"))
            if m:
                values[m.group(1)] = m.group(2)
    return values


def compiler_inputs(build, ninja):
    """Every file the compiler (and CMake's moc/uic/rcc steps) read, from ninja's dependency log or from
    the .d files of other generators."""
    files = set()
    if os.path.exists(os.path.join(build, "build.ninja")):
        out = run([ninja, "-C", build, "-t", "deps"]).stdout
        for line in out.splitlines():
            if line.startswith("    "):
                files.add(line.strip())
    for d in glob.glob(os.path.join(build, "**", "*.d"), recursive=True):
        with open(d, encoding="utf-8", errors="replace") as f:
            text = f.read().replace("\\\n", " ")
        for rule in text.split("\n"):
            if ":" in rule:
                files.update(t for t in rule.split(":", 1)[1].split() if t != "\\")
    return {os.path.normpath(os.path.join(build, f)) for f in files}


def build_commands(build, ninja):
    if os.path.exists(os.path.join(build, "build.ninja")):
        return run([ninja, "-C", build, "-t", "commands"]).stdout.splitlines()
    lines = []
    for link in glob.glob(os.path.join(build, "**", "link.txt"), recursive=True):
        with open(link, encoding="utf-8") as f:
            lines += f.read().splitlines()
    return lines


def linker_search_dirs(compiler):
    out = run([compiler, "-print-search-dirs"]).stdout
    for line in out.splitlines():
        if line.startswith("libraries: ="):
            return [os.path.normpath(d) for d in line[len("libraries: ="):].split(":") if d]
    return []


def link_inputs(build, commands, compiler):
    """Libraries and programs the build's commands use: absolute library paths, -l flags resolved
    through -L and the linker's own folders, and each command's program."""
    files, programs, unresolved = set(), set(), set()
    system_dirs = None
    for line in commands:
        try:
            words = shlex.split(line)
        except ValueError:
            continue
        # Each command of a chain ("cd x && a && b") starts with its program.
        starts, lib_dirs, libs = True, [], []
        for w in words:
            if w in ("&&", "||", ";", ":"):
                starts = True
                continue
            if starts:
                starts = False
                if os.path.basename(w) in LAUNCHERS:
                    starts = True          # the launcher's next word is the real program
                    continue
                if w.startswith("/"):
                    programs.add(w)
                continue
            if w.startswith("-L") and len(w) > 2:
                lib_dirs.append(os.path.normpath(os.path.join(build, w[2:])))
            elif w.startswith("-l") and len(w) > 2:
                libs.append(w[2:])
            elif w.startswith("/") and re.search(r"\.(so(\.[0-9.]+)?|a)$", w):
                files.add(os.path.normpath(w))
        if libs:
            if system_dirs is None:
                system_dirs = linker_search_dirs(compiler)
            for lib in libs:
                names = [lib[1:]] if lib.startswith(":") else ["lib%s.so" % lib, "lib%s.a" % lib]
                found = next((os.path.join(d, n) for n in names for d in lib_dirs + system_dirs
                              if os.path.exists(os.path.join(d, n))), None)
                if found:
                    files.add(os.path.normpath(found))
                else:
                    unresolved.add("-l" + lib)
    return files, programs, unresolved


def configure_inputs(build):
    """The CMake files configure read (the files the build file's regeneration depends on)."""
    files = set()
    ninja = os.path.join(build, "build.ninja")
    if os.path.exists(ninja):
        with open(ninja, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("build build.ninja") and "RERUN_CMAKE" in line:
                    files.update(w.replace("$ ", " ") for w in line.split("|", 1)[-1].split())
    else:
        makefile = os.path.join(build, "CMakeFiles", "Makefile.cmake")
        if os.path.exists(makefile):
            with open(makefile, encoding="utf-8") as f:
                files.update(re.findall(r'"(/[^"]+)"', f.read()))
    return {os.path.normpath(os.path.join(build, f)) for f in files}


def pkgconfig_inputs(cache):
    """The .pc files of the modules configure asked pkg-config for, and of the modules they require."""
    tool = cache.get("PKG_CONFIG_EXECUTABLE", "pkg-config")
    skip = {"REQUIRED", "QUIET", "IMPORTED_TARGET", "GLOBAL", "NO_CMAKE_PATH", "NO_CMAKE_ENVIRONMENT_PATH"}
    todo = []
    for key, value in cache.items():
        if key.startswith("__pkg_config_arguments_"):
            todo += [re.split(r"[<>=\s]", a, 1)[0] for a in value.split(";") if a and a not in skip]
    files, seen = set(), set()
    while todo:
        mods = sorted(set(todo) - seen)
        todo = []
        if not mods:
            break
        seen.update(mods)
        for mod in mods:
            path = run([tool, "--path", mod]).stdout.strip()
            if path:
                files.add(os.path.normpath(path))
            req = run([tool, "--print-requires", "--print-requires-private", mod]).stdout
            todo += [r.split()[0] for r in req.splitlines() if r.strip()]
    return files


def tool_programs(build, cache):
    programs = set()
    for key in ("CMAKE_COMMAND", "CMAKE_MAKE_PROGRAM", "CMAKE_CXX_COMPILER", "CMAKE_C_COMPILER", "CMAKE_AR",
                "CMAKE_RANLIB", "CMAKE_LINKER", "CMAKE_CXX_COMPILER_AR", "CMAKE_CXX_COMPILER_RANLIB",
                "PKG_CONFIG_EXECUTABLE"):
        if cache.get(key, "").startswith("/"):
            programs.add(cache[key])
    for info in glob.glob(os.path.join(build, "**", "Auto*Info.json"), recursive=True):
        with open(info, encoding="utf-8") as f:
            data = json.load(f)
        programs.update(v for k, v in data.items()
                        if k.endswith("_EXECUTABLE") and isinstance(v, str) and v.startswith("/"))
    return programs


def loaded_libraries(build):
    """The shared libraries the built programs load (ldd over every ELF executable of the build)."""
    exes = []
    for root, dirs, names in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        for n in names:
            p = os.path.join(root, n)
            if os.access(p, os.X_OK) and os.path.isfile(p):
                with open(p, "rb") as f:
                    if f.read(4) == b"\x7fELF":
                        exes.append(p)
    libs = set()
    if exes:
        for line in run(["ldd"] + exes).stdout.splitlines():
            m = re.search(r"=>\s+(/\S+)", line) or re.match(r"\s+(/\S+)\s+\(", line)
            if m:
                libs.add(os.path.normpath(m.group(1)))
    return libs


# ---------------------------------------------------------------- what the tests call

def test_programs(source, declared):
    """Declared programs plus the ones the tests start by a literal name."""
    names = set(declared)
    pattern = re.compile(r'\b(?:start|execute|startDetached|findExecutable)\(\s*'
                         r'(?:QStringLiteral\(|QString\(|QLatin1String\(|u)?\s*"([A-Za-z0-9_.+-]+)"')
    for path in glob.glob(os.path.join(source, "tests", "**", "*"), recursive=True):
        if path.endswith((".cpp", ".h")):
            with open(path, encoding="utf-8", errors="replace") as f:
                names.update(pattern.findall(f.read()))
    return names


def test_modules(source, declared, python):
    """Declared modules plus those the tests' python files import (leaving out the standard library)."""
    names = set(declared)
    pattern = re.compile(r"^\s*(?:import|from)\s+([A-Za-z_][A-Za-z0-9_]*)", re.M)
    for path in glob.glob(os.path.join(source, "tests", "**", "*.py"), recursive=True):
        with open(path, encoding="utf-8") as f:
            names.update(pattern.findall(f.read()))
    if python and names:
        stdlib = run([python, "-I", "-c", "import sys; print('\\n'.join(sys.stdlib_module_names))"]).stdout.split()
        names -= set(stdlib) | {"__future__"}
    return names


def find_debian_program(name):
    for d in DEBIAN_PATH:
        p = os.path.join(d, name)
        if os.path.isfile(p) and os.access(p, os.X_OK):
            return p
    return None


def module_origins(python, modules):
    code = ("import importlib.util, sys\n"
            "for m in sys.argv[1:]:\n"
            "    try:\n"
            "        s = importlib.util.find_spec(m)\n"
            "    except Exception:\n"
            "        s = None\n"
            "    print(m, s.origin if s and s.origin else '-')\n")
    out = run([python, "-I", "-c", code] + sorted(modules)).stdout
    return {m: (o if o != "-" else None) for m, o in (l.split(" ", 1) for l in out.splitlines() if " " in l)}


def locale_file(name):
    """The file glibc reads for a locale's dates ("zh_TW.UTF-8": /usr/lib/locale/zh_TW.utf8/LC_TIME), or
    None when the locale has no folder of its own (not installed, or only in a generated archive)."""
    lang, _, codeset = name.partition(".")
    folder = lang + ("." + codeset.lower().replace("-", "") if codeset else "")
    path = os.path.join("/usr/lib/locale", folder, "LC_TIME")
    return path if os.path.isfile(path) else None


# ---------------------------------------------------------------- files to packages

def alias(path):
    """The same file under the other name of a merged-/usr system."""
    for a, b in (("/usr/lib/", "/lib/"), ("/usr/bin/", "/bin/"), ("/usr/sbin/", "/sbin/")):
        if path.startswith(a):
            return b + path[len(a):]
        if path.startswith(b):
            return a + path[len(b):]
    return None


def owners(paths):
    """path -> set of packages, through dpkg -S in a few calls; a path no package names directly is
    tried under its merged-/usr name and its resolved symlink target."""
    result = {}

    def query(batch):
        found = {}
        for i in range(0, len(batch), 2000):
            out = run(["dpkg-query", "-S"] + batch[i:i + 2000]).stdout
            for line in out.splitlines():
                if line.startswith("diversion "):
                    continue
                pkgs, _, path = line.partition(": ")
                found.setdefault(path, set()).update(p.strip().split(":")[0] for p in pkgs.split(","))
        return found

    pending = sorted(set(paths))
    found = query(pending)
    retry = {}
    for p in pending:
        if p in found:
            result[p] = found[p]
        else:
            for c in (alias(p), os.path.realpath(p), alias(os.path.realpath(p))):
                if c and c != p:
                    retry.setdefault(p, []).append(c)
    if retry:
        found = query(sorted({c for cs in retry.values() for c in cs}))
        for p, cs in retry.items():
            hit = next((found[c] for c in cs if c in found), None)
            if hit:
                result[p] = hit
    return result


# ---------------------------------------------------------------- the check

def outside(path, trees):
    return not any(path == t or path.startswith(t + os.sep) for t in trees)


def check(args, out):
    build, source = os.path.realpath(args.build), os.path.realpath(args.source)
    listed = read_list(args.list)
    pkgs, provides = installed_packages()
    problems = []

    not_installed = [p for p in listed if p not in pkgs]
    for p in not_installed:
        problems.append("listed but not installed: %s" % p)
    brought = closure(listed, pkgs, provides)

    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        out.write("no configured build in %s\n" % build)
        return 1
    cache = cache_values(build)
    compiler = cache.get("CMAKE_CXX_COMPILER", "c++")
    trees = [build, source]

    files = {}     # path -> why it is needed
    def need(paths, why):
        for p in paths:
            if p.startswith("/") and outside(p, trees):
                files.setdefault(p, why)

    ninja = cache.get("CMAKE_MAKE_PROGRAM", "ninja")
    compiled = compiler_inputs(build, ninja)
    if not any(outside(p, trees) for p in compiled):
        out.write("the build has no compiler dependency information: build it first (%s)\n" % build)
        return 1
    need(compiled, "build input")
    linked, programs, unresolved = link_inputs(build, build_commands(build, ninja), compiler)
    need(linked, "linked library")
    need(configure_inputs(build), "read by configure")
    need(pkgconfig_inputs(cache), "pkg-config module")
    need(programs | tool_programs(build, cache), "build program")
    need(loaded_libraries(build), "library a built program loads")
    for lib in sorted(unresolved):
        problems.append("the link line's %s resolves to no library" % lib)

    # The tests' programs as a Debian system finds them (not through a personal PATH).
    for name in sorted(test_programs(source, args.program)):
        path = find_debian_program(name)
        if path:
            files.setdefault(path, "program the tests call")
        else:
            problems.append("program the tests call is not installed: %s" % name)
    python = find_debian_program("python3")
    modules = test_modules(source, args.module, python)
    if modules and not python:
        problems.append("the tests import python3 modules (%s) but python3 is not installed" % ", ".join(sorted(modules)))
    elif modules:
        for m, origin in sorted(module_origins(python, modules).items()):
            if origin:
                files.setdefault(os.path.normpath(origin), "python3 module %s" % m)
            else:
                problems.append("python3 module the tests import is not installed: %s" % m)

    for name in args.locale:
        path = locale_file(name)
        if path:
            files.setdefault(path, "locale the tests run under")
        else:
            problems.append("locale the tests run under is not installed by a package: %s" % name)

    owned = owners(list(files))
    missing = {}   # package -> (file, why)
    for path in sorted(files):
        pk = owned.get(path)
        if pk and not (pk & brought):
            for p in sorted(pk):
                missing.setdefault(p, (path, files[path]))
    unowned = sorted(p for p in files if p not in owned)

    for p, (path, why) in sorted(missing.items()):
        problems.append("not brought in by %s: %s (%s: %s)" % (os.path.basename(args.list), p, why, path))

    out.write("%s: %d listed, %d packages with their dependencies; %d files outside the trees, "
              "%d owned by no package%s\n" % (args.list, len(listed), len(brought), len(files), len(unowned),
                                              (" (e.g. %s)" % unowned[0]) if unowned else ""))
    for line in problems:
        out.write("MISSING " + line + "\n")
    return 1 if problems else 0


def check_without(args):
    """The check run on a copy of the list lacking one package must fail and name it."""
    with tempfile.TemporaryDirectory() as tmp:
        reduced = os.path.join(tmp, "packages.txt")
        with open(args.list, encoding="utf-8") as f, open(reduced, "w", encoding="utf-8") as g:
            kept = [l for l in f if l.split("#", 1)[0].strip() != args.without]
            g.writelines(kept)
        if len(kept) == sum(1 for _ in open(args.list, encoding="utf-8")):
            print("%s is not in %s" % (args.without, args.list))
            return 1
        cmd = [sys.executable, os.path.abspath(__file__), "--build", args.build, "--source", args.source,
               "--list", reduced] + sum((["--program", p] for p in args.program), []) \
              + sum((["--module", m] for m in args.module), []) + sum((["--locale", n] for n in args.locale), [])
        r = run(cmd)
    sys.stdout.write(r.stdout + r.stderr)
    named = re.search(r"^MISSING .*\b%s\b" % re.escape(args.without), r.stdout, re.M)
    if r.returncode != 0 and named:
        print("as expected, the list without %s fails naming it" % args.without)
        return 0
    print("the list without %s should fail naming it (exit %d)" % (args.without, r.returncode))
    return 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--list", required=True)
    ap.add_argument("--program", action="append", default=[])
    ap.add_argument("--module", action="append", default=[])
    ap.add_argument("--locale", action="append", default=[])
    ap.add_argument("--without")
    args = ap.parse_args()
    if args.without:
        return check_without(args)
    return check(args, sys.stdout)


if __name__ == "__main__":
    sys.exit(main())
