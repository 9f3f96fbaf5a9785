#pragma once

// A benchmark executable that starts itself again as a child process (a
// program of its own, timed from outside) names the argument that makes it
// one: started as "EXE FLAG ARGS…" with the given number of arguments after
// the flag, main hands over to run instead of running the benchmarks.
namespace BenchMain {
using ChildMain = int (*)(int argc, char **argv);
// Call from a static initialiser of the executable's own file.
bool addChildMode(const char *flag, int arguments, ChildMain run);
} // namespace BenchMain
