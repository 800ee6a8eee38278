// The main of every test program. The tests expect the process to run in the zone UTC and the
// C.UTF-8 locale, whatever the shell that starts them has set, and so do the programs they start
// (which inherit this environment); everything else a test changes goes through its own
// ScopedEnvironment.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("TZ", "UTC", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
