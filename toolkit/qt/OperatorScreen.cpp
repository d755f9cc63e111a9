#include "toolkit/qt/OperatorScreen.h"

#include "toolkit/qt/LeanStartUp.h"

#include "toolkit/Exception.h"

#include <QApplication>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// For the message of a display that cannot be reached, which Qt's fatal message leaves no way
// to raise: the program's name and how the operator's sentences name it.
std::string programName;
std::string programCalled;

// The platforms that show a window on the screen in front of the operator.
bool ShowsOnOperatorScreen(std::string_view platform)
{
    return platform == "xcb" || platform == "wayland" || platform == "wayland-egl";
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// QT_QPA_PLATFORM may list platforms to try in turn ("wayland;xcb"), each with options after
// a colon: every one of them must be acceptable.
void CheckRequestedPlatforms()
{
    const std::string requested = Environment("QT_QPA_PLATFORM");
    std::size_t start = 0;
    while (start <= requested.size() && !requested.empty()) {
        const std::size_t end = std::min(requested.find(';', start), requested.size());
        const std::string entry = requested.substr(start, end - start);
        const std::string name = entry.substr(0, entry.find(':'));
        if (!name.empty() && !ShowsOnOperatorScreen(name))
            throw Exception(ErrorParts{
                "La plataforma gráfica «" + name + "», elegida con la variable QT_QPA_PLATFORM, no muestra la "
                "ventana en la pantalla del operador.",
                "", "Quite QT_QPA_PLATFORM del entorno (o déjela en xcb o wayland) y vuelva a iniciar " + programCalled + "."});
        start = end + 1;
    }
}

void CheckDisplayNamed()
{
    if (Environment("DISPLAY").empty() && Environment("WAYLAND_DISPLAY").empty())
        throw Exception(ErrorParts{"No hay ninguna pantalla gráfica: las variables DISPLAY y WAYLAND_DISPLAY están vacías.",
                                   "", "Inicie " + programCalled + " desde la sesión gráfica del operador."});
}

// While the platform starts, a fatal message from Qt means the display named cannot be reached.
void OnStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    if (type != QtFatalMsg)
        return;
    std::string called = programCalled;
    if (!called.empty())
        called[0] = char(std::toupper(static_cast<unsigned char>(called[0])));
    std::fprintf(stderr,
                 "%s: %s no se ha abierto. No se puede conectar con la pantalla gráfica «%s».\n"
                 "Compruebe que la sesión gráfica del operador está abierta y que la variable DISPLAY la nombra; "
                 "después, vuelva a iniciar %s.\n",
                 programName.c_str(), called.c_str(), Environment("DISPLAY").c_str(), programCalled.c_str());
    std::fflush(stderr);
    // Nothing has been opened yet: no relay can be left on.
    std::_Exit(EXIT_FAILURE);
}

} // namespace

std::unique_ptr<QApplication> OpenOnOperatorScreen(int& argc, char** argv, const std::string& program,
                                                   const std::string& called)
{
    programName = program;
    programCalled = called;
    CheckRequestedPlatforms();
    CheckDisplayNamed();
    const QtMessageHandler previous = qInstallMessageHandler(OnStartMessage);
    LeanBeforeQtStarts();
    auto application = std::make_unique<QApplication>(argc, argv);
    LeanAfterQtStarted();
    qInstallMessageHandler(previous);
    const std::string chosen = QApplication::platformName().toStdString();
    if (!ShowsOnOperatorScreen(chosen))
        throw Exception(ErrorParts{"La plataforma gráfica «" + chosen +
                                       "» no muestra la ventana en la pantalla del operador.",
                                   "", "Inicie " + programCalled + " desde la sesión gráfica del operador."});
    return application;
}
