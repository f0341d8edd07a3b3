// Compiled as system code is, with one PROBE_ case defined: each case must
// be refused by the guard; with none, the stand-ins' interfaces after the
// guard must compile.

#include <string>

#if defined(PROBE_iostream_before)
#include <iostream>
#endif

#include "platform/system_guard.h"

#if defined(PROBE_iostream)
#include <iostream>
#elif defined(PROBE_thread)
#include <thread>
#elif defined(PROBE_chrono)
#include <chrono>
#elif defined(PROBE_printf)
void Probe() { printf("%d", 1); }
#elif defined(PROBE_getenv)
bool Probe() { return std::getenv("HOME") != nullptr; }
#elif defined(PROBE_system)
int Probe() { return std::system("true"); }
#elif defined(PROBE_exit)
void Probe() { std::exit(0); }
#elif defined(PROBE_sleep)
void Probe() { sleep(1); }
#elif defined(PROBE_clock)
auto Probe() { return std::chrono::system_clock::now(); }
#elif defined(PROBE_files)
bool Probe() { return std::filesystem::is_regular_file("/etc/passwd"); }
#else
#include "host/outlook.h"
#include "platform/forms/form.h"
#include "platform/fso/fso.h"
#include "platform/registry/registry.h"
#include "platform/shell/programs.h"
#endif
