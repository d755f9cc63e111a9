#pragma once

// A function of Qt's libraries found at run time by its mangled name: the one of Qt 6's symbol
// version `version` if there is one, else any; null where none is found. `handle` is as for
// dlsym (RTLD_DEFAULT, or RTLD_NEXT for the definition after this program's own).
void* QtSymbol(void* handle, const char* name, const char* version);
