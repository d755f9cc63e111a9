#pragma once

// The main of an in-process test of the console: a Qt application on the offscreen platform
// (made here, since the console's own start-up refuses a platform that shows no window), and a port that refuses every write for as long as the test runs, so that no test can ever
// reach the machine's real port, even one that forgets to install its own recording port.

#include "relay/PortOutput.h"
#include "relay/PortSeam.h"
#include "toolkit/Exception.h"
#include "toolkit/Forms.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

class RefusingPort : public PortOutput {
public:
    void Write(std::uint16_t, std::uint16_t) override
    {
        throw Exception("Prueba sin puerto de prueba: la escritura no se ha hecho.");
    }
};

#define CONSOLE_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char** argv)                                                             \
    {                                                                                           \
        setenv("QT_QPA_PLATFORM", "offscreen", 0);                                              \
        RefusingPort refusing;                                                                  \
        ScopedRelayPortReplacement guard(refusing);                                             \
        QApplication qt(argc, argv);                                                            \
        TApplication application;                                                               \
        Application->Initialize();                                                              \
        TestClass test;                                                                         \
        return QTest::qExec(&test, argc, argv);                                                 \
    }
