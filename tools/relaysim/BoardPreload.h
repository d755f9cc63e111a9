#pragma once

#include <string>

// The LD_PRELOAD list a program on the board runs with: the testbed's preload, after any list
// it inherited. A program built with AddressSanitizer refuses to start unless the sanitizer's
// runtime is the first library loaded, so for such a program that runtime goes in front.
std::string PreloadFor(const std::string& program, const char* inherited);

// The AddressSanitizer runtime `program` (found on PATH as exec would find it) is linked
// against, such as "libasan.so.8"; empty for a program without it or one that cannot be read.
std::string AddressSanitizerRuntimeOf(const std::string& program);
