/*
 * Builds the LD_PRELOAD value for a program by looking inside its executable. The program name is
 * resolved to a path, the ELF section headers at that path lead to the dynamic section, and the
 * library names found there are searched for the sanitizer's runtime. Failure at any of these
 * stages comes out as an empty string or list, so the caller simply gets a list without the
 * sanitizer.
 */
#include "BoardPreload.h"

#include <elf.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kTestbedPreload = "libumockdev-preload.so.0";
constexpr const char* kAddressSanitizer = "libasan.so";

std::string FindOnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets an empty last entry count: for "/bin:" the second pass starts at 5, the string's
    // size, and tries ".".
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

template <class T>
bool ReadAt(std::ifstream& file, std::uint64_t offset, T& value)
{
    file.seekg(std::streamoff(offset));
    return bool(file.read(reinterpret_cast<char*>(&value), sizeof value));
}

std::string ReadName(std::ifstream& file, std::uint64_t offset)
{
    file.seekg(std::streamoff(offset));
    std::string name;
    std::getline(file, name, '\0');
    return file ? name : std::string();
}

// The libraries the executable names in its dynamic section, read through its section headers
// (the dynamic section and the string table it links to). Only this machine's own ELF class is
// read: the board runs programs built here.
std::vector<std::string> NeededLibraries(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    // The magic is compared by length because e_ident has no terminating zero after it.
    if (!file || !ReadAt(file, 0, header) || std::string_view(reinterpret_cast<char*>(header.e_ident), SELFMAG) != ELFMAG ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return {};
    std::vector<std::string> needed;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr dynamic{};
        Elf64_Shdr strings{};
        if (!ReadAt(file, header.e_shoff + std::uint64_t(i) * sizeof(Elf64_Shdr), dynamic))
            return {};
        if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= header.e_shnum ||
            !ReadAt(file, header.e_shoff + std::uint64_t(dynamic.sh_link) * sizeof(Elf64_Shdr), strings))
            continue;
        // Only whole 16-byte entries are read: a size of 40 gives offsets 0 and 16.
        for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry{};
            if (!ReadAt(file, dynamic.sh_offset + at, entry) || entry.d_tag == DT_NULL)
                break;
            // d_val is an offset into the string table, not the file: with the table at 0x400, a
            // value of 0x1A reads the name at 0x41A.
            if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < strings.sh_size)
                needed.push_back(ReadName(file, strings.sh_offset + entry.d_un.d_val));
        }
    }
    return needed;
}

} // namespace

std::string AddressSanitizerRuntimeOf(const std::string& program)
{
    const std::string path = FindOnPath(program);
    if (path.empty())
        return {};
    for (const std::string& library : NeededLibraries(path))
        if (library.rfind(kAddressSanitizer, 0) == 0)
            return library;
    return {};
}

std::string PreloadFor(const std::string& program, const char* inherited)
{
    std::string preload = kTestbedPreload;
    // Null and empty are both skipped, which avoids a trailing colon.
    if (inherited && *inherited)
        preload += std::string(":") + inherited;
    const std::string sanitizer = AddressSanitizerRuntimeOf(program);
    // Must come last to stay in front: "libasan.so.8:libumockdev-preload.so.0:" and then the
    // inherited list.
    if (!sanitizer.empty())
        preload = sanitizer + ":" + preload;
    return preload;
}
