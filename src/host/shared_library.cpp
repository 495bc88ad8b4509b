/*
 * Opens a library and looks up functions in it; the first failure's text is kept, and usable() is
 * false from then on.
 */
#include "host/shared_library.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* name) {
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) failure_ = dlerror();
}

void* SharedLibrary::address(const char* name) {
    if (handle_ == nullptr) return nullptr;
    // Clears any older error, so that dlerror() below speaks of this lookup.
    dlerror();
    void* found = dlsym(handle_, name);
    if (found == nullptr && failure_.empty()) {
        const char* error = dlerror();
        failure_ = error != nullptr ? error : std::string(name) + ": not found";
    }
    return found;
}
