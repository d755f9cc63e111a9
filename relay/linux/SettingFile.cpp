#include "relay/PortSetting.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {
constexpr const char* kSettingFile = "/etc/control-grua.conf";
}

std::string SettingFileInWords()
{
    return kSettingFile;
}

SettingFile ReadSettingFile()
{
    SettingFile file{kSettingFile};
    const int fd = ::open(kSettingFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No file is the plant that never needed one: the default port.
        if (errno != ENOENT)
            file.error = errno;
        return file;
    }
    std::string contents;
    char buffer[512];
    ssize_t count;
    // A setting file is a few lines; anything far larger is not one.
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0 && contents.size() < 65536)
        contents.append(buffer, std::size_t(count));
    const int readError = errno;
    ::close(fd);
    if (count < 0)
        file.error = readError;
    else
        file.contents = contents;
    return file;
}
