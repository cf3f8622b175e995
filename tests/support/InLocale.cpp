// Runs a test program under the locale its environment names (LC_ALL, LANG), once the system is found
// to have that locale: a locale that is missing fails the run, so a test meant for it never passes
// in the C locale glibc falls back to.
//   lumora_in_locale <program> [arguments...]

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumora_in_locale <program> [arguments...]\n");
        return 2;
    }
    const char* wanted = std::getenv("LC_ALL");
    if (!wanted || !*wanted) wanted = std::getenv("LANG");
    if (!wanted || !*wanted) {
        std::fprintf(stderr, "lumora_in_locale: neither LC_ALL nor LANG names a locale\n");
        return 1;
    }
    if (!std::setlocale(LC_ALL, "")) {
        std::fprintf(stderr, "lumora_in_locale: the locale %s is not installed (Debian: the package locales-all)\n",
                     wanted);
        return 1;
    }
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::fprintf(stderr, "lumora_in_locale: the locale %s does not encode UTF-8\n", wanted);
        return 1;
    }
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 1;
}
