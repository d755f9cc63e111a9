#include "toolkit/qt/QtSymbol.h"

#include <dlfcn.h>

void* QtSymbol(void* handle, const char* name, const char* version)
{
    // RTLD_NEXT looks after the object that makes the call: this program, as for its callers.
    void* found = dlvsym(handle, name, version);
    return found ? found : dlsym(handle, name);
}
