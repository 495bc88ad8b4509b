#include "console/dos_sys.h"

#include <cstdlib>

#include "console/backend.h"

// Stand-ins until the DOS services land.
int dos_system(const char* command) {
    return console_backend().run_command(command);
}
int _dos_findfirst(const char*, int, find_t*) {
    return -1;
}
void fnsplit(const char*, char* drive, char* dir, char* name, char* ext) {
    *drive = *dir = *name = *ext = '\0';
}
void dos_exit(int status) {
    console_backend().end_run(status & 0xFF);
    std::abort();  // a backend that came back from end_run
}
