// System code (src/settings, pictures, attachments, windows, outlook and
// navigator) reaches the machine only through the stand-ins: it prints
// nothing, reads no input, starts no program, reads neither the environment
// nor the clock, never sleeps or ends the process, and touches files only
// through the file-system object and the other stand-ins. Every file of
// those folders includes this header after all its other includes, which
// turns such a call into a compile error in the code that follows:
//
//   #include "runtime/handlers.h"
//
//   #include "platform/system_guard.h"
//
// It binds only the system libraries' own sources (LUMIVANE_SYSTEM_CODE,
// set by their build); tests, the stand-ins and the program include system
// headers without it.
//
// A poisoned name is an error wherever it appears later, inside a standard
// header too. So the standard headers that declare these names come first,
// here, and a header included after the guard that includes them again
// finds them done; a forbidden header that declares one of them anew fails
// on it (<iostream> on cout, <thread> on this_thread, <chrono> on its
// clocks). Including a header that is already in does nothing, so
// `#include <cstdio>` or `#include <filesystem>` alone passes the compiler
// (everything in them that reaches the machine does not): the layering
// check refuses those by name (scripts/check-layering.sh), and checks that
// this header comes last.
//
// No include guard: each system file's inclusion checks again.

#ifdef LUMIVANE_SYSTEM_CODE

// No stand-in's interface needs these: one included earlier is refused too.
#if defined(_GLIBCXX_IOSTREAM) || defined(_GLIBCXX_THREAD) || defined(_GLIBCXX_CHRONO)
#error "system code reaches the console, threads and the clock only through the stand-ins"
#endif

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

// The console.
#pragma GCC poison printf vprintf puts putchar getchar gets fgets scanf perror
#pragma GCC poison cout cerr clog cin wcout wcerr wclog wcin
// Files, past the file-system object.
#pragma GCC poison fopen freopen fdopen tmpfile tmpnam mkstemp
#pragma GCC poison directory_iterator recursive_directory_iterator is_regular_file is_directory is_symlink
#pragma GCC poison create_directory create_directories create_symlink copy_file remove_all file_size
#pragma GCC poison last_write_time temp_directory_path current_path
// The environment, other programs and the end of the process.
#pragma GCC poison getenv secure_getenv setenv unsetenv putenv environ
#pragma GCC poison system popen pclose fork vfork execl execle execlp execv execve execvp execvpe
#pragma GCC poison posix_spawn posix_spawnp exit _Exit quick_exit atexit abort
// The clock and sleeping. (time itself names many a local: the layering
// check refuses its calls instead.)
#pragma GCC poison gettimeofday clock_gettime localtime gmtime mktime
#pragma GCC poison system_clock steady_clock high_resolution_clock file_clock utc_clock tai_clock gps_clock
#pragma GCC poison sleep usleep nanosleep this_thread sleep_for sleep_until

#endif
