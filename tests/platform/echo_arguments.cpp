// Stands in for a system tool in the tests of run_program: writes each argument on a
// line of its own to its output, a line to its error output, and exits with the first
// argument as its code.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::printf("%s\n", argv[i]);
    }
    std::fflush(stdout);
    std::fprintf(stderr, "(error output)\n");
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
