// The system's answers on Linux: the XDG user folders, the password database, POSIX files, and
// the clipboard of the desktop through Qt.

#include "toolkit/System.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Home()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

bool IsFolder(const std::string& path)
{
    struct stat status {};
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// XDG_DOCUMENTS_DIR as user-dirs.dirs sets it: "$HOME/Documentos" or an absolute path.
std::string XdgDocuments(const std::string& home)
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config = configHome && *configHome == '/' ? configHome : home + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // A value equal to the home folder means "no documents folder of its own".
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    return {};
}

std::string ErrorText(const char* what, const std::string& path, int error)
{
    return std::string(what) + " " + path + ": " + std::strerror(error) + " (errno " + std::to_string(error) + ")";
}

} // namespace

std::string DocumentsFolder()
{
    const std::string home = Home();
    const std::string documents = XdgDocuments(home);
    return IsFolder(documents) ? documents : home;
}

std::string PathIn(const std::string& folder, const std::string& file)
{
    return folder.empty() || folder.back() == '/' ? folder + file : folder + "/" + file;
}

std::string HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string UserRealName()
{
    const passwd* user = getpwuid(getuid());
    if (user && user->pw_gecos) {
        // The first field of the comment is the full name; the others are rooms and phones.
        std::string gecos = user->pw_gecos;
        gecos = gecos.substr(0, gecos.find(','));
        if (!gecos.empty())
            return gecos;
    }
    if (user && user->pw_name)
        return user->pw_name;
    return {};
}

std::string WriteTextFile(const std::string& path, const std::string& text)
{
    // Written beside the file and renamed over it, so that a reader never meets half a file.
    const std::string partial = path + ".part";
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return ErrorText("no se puede crear", partial, errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            close(fd);
            unlink(partial.c_str());
            return ErrorText("no se puede escribir", partial, error);
        }
        done += std::size_t(written);
    }
    const int synced = fsync(fd) == 0 ? 0 : errno;
    const int closed = close(fd) == 0 ? 0 : errno;
    if (synced || closed) {
        const int error = synced ? synced : closed;
        unlink(partial.c_str());
        return ErrorText("no se puede guardar", partial, error);
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(partial.c_str());
        return ErrorText("no se puede poner en su sitio", path, error);
    }
    return {};
}

bool CopyToClipboard(const std::string& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(QString::fromStdString(text));
    return true;
}
