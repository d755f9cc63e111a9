// Runs a program as an unprivileged user, with no capability left:
//   as-user UID GID [GROUP[,GROUP...]] -- PROGRAM [ARGUMENT...]

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads errno, so it must run straight after the call that failed. 127 is the status a shell gives
// for a command it cannot run.
[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "as-user: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(127);
}

std::vector<gid_t> Groups(const std::string& list)
{
    std::vector<gid_t> groups;
    std::size_t from = 0;
    while (from < list.size()) {
        // For "4,24" the first turn takes "4" and moves to 2; the second finds no comma, so
        // substr's overlong count is cut at the end of the list. An empty list gives no groups.
        const std::size_t comma = list.find(',', from);
        groups.push_back(gid_t(std::stoul(list.substr(from, comma - from))));
        from = comma == std::string::npos ? list.size() : comma + 1;
    }
    return groups;
}

} // namespace

int main(int argc, char** argv)
{
    int separator = 1;
    while (separator < argc && std::strcmp(argv[separator], "--") != 0)
        ++separator;
    // "--" stands at 3 without a group list and at 4 with one, and a program must follow it.
    if (separator < 3 || separator > 4 || separator + 1 >= argc) {
        std::fprintf(stderr, "usage: as-user UID GID [GROUP[,GROUP...]] -- PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const uid_t uid = uid_t(std::stoul(argv[1]));
    const gid_t gid = gid_t(std::stoul(argv[2]));
    const std::vector<gid_t> groups = Groups(separator == 4 ? argv[3] : "");
    // Groups come before the user: once setuid has given up root, setgroups and setgid would be
    // refused. An empty vector drops every supplementary group.
    if (setgroups(groups.size(), groups.data()) != 0)
        Fail("setgroups");
    if (setgid(gid) != 0)
        Fail("setgid");
    if (setuid(uid) != 0)
        Fail("setuid");
    // Returns only on failure. The tail of argv already ends in the null pointer that execvp
    // needs.
    execvp(argv[separator + 1], argv + separator + 1);
    Fail(argv[separator + 1]);
}
