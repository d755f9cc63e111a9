/*
 * Looks for Qt's Spanish catalogue in Qt's translations folder and installs it on the application,
 * in a single attempt.
 */
#include "toolkit/qt/SpanishStandardTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

void LoadSpanishStandardTexts()
{
    static bool tried = false;
    // A call made before the application exists does not count as the attempt, so a later one can
    // still load.
    if (tried || !QCoreApplication::instance())
        return;
    tried = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load("qtbase_es", folder)) {
        std::fprintf(stderr, "control-grua: no se encuentran las traducciones de Qt al español en %s "
                             "(paquete qt6-translations-l10n); los botones estándar saldrán en inglés.\n",
                     qPrintable(folder));
        delete translator;
        return;
    }
    // Installing does not transfer ownership: the translator lives until its parent, the
    // application, deletes it.
    QCoreApplication::installTranslator(translator);
}
