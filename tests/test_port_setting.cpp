// The relay port's address as the plant sets it: the file's line, the option over it, and every
// input the programs must refuse before they touch a port.

#include "relay/PortSetting.h"
#include "relay/Unit2.h"

#include <QTest>

#include <cerrno>

namespace {

// Feeds PortAddressFrom command lines and file contents held in memory, and checks either the
// address it returns or the SettingError it raises. No port and no real file is touched: the
// helpers turn a row's text into the argument list and the SettingFile that the function takes.
// Accepted and refused inputs have a data table each, in which a file column of "-" stands for no
// file at all. Two further tests cover a file that cannot be read and programs that take operands.
SettingFile File(const char* contents)
{
    // A null pointer gives a file that does not exist, while an empty text gives a file that
    // exists and sets nothing. Both must lead to the default address.
    return {"/etc/control-grua.conf", contents ? std::optional<std::string>(contents) : std::nullopt};
}

QStringList Split(const QString& arguments)
{
    // Extra spaces produce no arguments of their own, and "--port=" stays a single argument with
    // nothing after the equals sign.
    return arguments.split(' ', Qt::SkipEmptyParts);
}

std::vector<std::string> Arguments(const QStringList& list)
{
    std::vector<std::string> arguments;
    for (const QString& argument : list)
        arguments.push_back(argument.toStdString());
    return arguments;
}

} // namespace

class PortSettingTest : public QObject {
    Q_OBJECT

private slots:
    void theAddressComesFromTheOptionTheFileOrTheDefault_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("file"); // "-": no file
        QTest::addColumn<int>("address");
        QTest::newRow("nothing set") << "" << "-" << 0x378;
        QTest::newRow("empty file") << "" << "" << 0x378;
        QTest::newRow("file") << "" << "puerto = 0xD010\n" << 0xD010;
        QTest::newRow("file, comments, CRLF, section, BOM")
            << "" << "\xEF\xBB\xBF# tarjeta PCIe\r\n[consola]\r\n; otra\r\n  Puerto=0xd010  \r\n" << 0xD010;
        // Numbers without 0x are read as decimal: 632 is 0x278.
        QTest::newRow("file in decimal") << "" << "puerto = 632" << 0x278;
        QTest::newRow("option") << "--port 0x278" << "-" << 0x278;
        QTest::newRow("option with =") << "--port=0x3BC" << "-" << 0x3BC;
        QTest::newRow("option over the file") << "--port 0x278" << "puerto = 0xD010\n" << 0x278;
        // Repeating the option is allowed and the later value counts, unlike a repeated line in
        // the file, which is refused.
        QTest::newRow("last option wins") << "--port 0x278 --port 0xD010" << "-" << 0xD010;
        // 0xFFFC is the largest multiple of 4 that fits in 16 bits; the next one, 0x10000, is
        // among the refused inputs.
        QTest::newRow("highest") << "--port 0xFFFC" << "-" << 0xFFFC;
    }

    void theAddressComesFromTheOptionTheFileOrTheDefault()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, file);
        QFETCH(int, address);
        const std::string contents = file.toStdString();
        QCOMPARE(int(PortAddressFrom(Arguments(Split(arguments)), File(file == "-" ? nullptr : contents.c_str()))),
                 address);
    }

    // Each bad input is refused with a message in the operator's order: what is wrong, that
    // nothing was written, the remedy, the detail naming what was read.
    void badInputIsRefusedBeforeAnyPort_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("mentions");
        const QString address = "no es una dirección de puerto válida";
        QTest::newRow("not a number") << "--port abc" << "-" << QStringList{"«abc»", address, "hexadecimal"};
        // Letters need the 0x prefix: D010 alone is refused, not guessed to be hexadecimal.
        QTest::newRow("hex without 0x") << "--port D010" << "-" << QStringList{"«D010»", address};
        QTest::newRow("leading zero") << "--port 0378" << "-" << QStringList{"«0378»", address};
        QTest::newRow("zero") << "--port 0" << "-" << QStringList{"«0»", address};
        QTest::newRow("zero in hex") << "--port 0x0" << "-" << QStringList{"«0x0»", address};
        QTest::newRow("above 0xFFFF") << "--port 0x10000" << "-" << QStringList{"«0x10000»", address};
        // The low 32 bits of this number are 0x378, so a parser that cut it short would take it
        // for the usual address.
        QTest::newRow("far above") << "--port 0x100000378" << "-" << QStringList{address};
        // 0x37A is 890, two above a multiple of 4, and the message must say which rule it broke.
        QTest::newRow("not a multiple of 4") << "--port 0x37A" << "-" << QStringList{"«0x37A»", address, "múltiplo de 4"};
        QTest::newRow("negative") << "--port -888" << "-" << QStringList{"«-888»", address};
        QTest::newRow("empty value") << "--port=" << "-" << QStringList{"«»", address};
        QTest::newRow("no value") << "--port" << "-" << QStringList{"le falta la dirección"};
        QTest::newRow("unknown option") << "--puerto 0x378" << "-" << QStringList{"«--puerto» no existe", "--port"};
        QTest::newRow("stray argument") << "0x378" << "-" << QStringList{"no admite el argumento «0x378»"};
        QTest::newRow("bad line in the file") << "" << "puerto = 0x37A\n"
                                              << QStringList{"línea 1 de /etc/control-grua.conf", address};
        QTest::newRow("misspelt key") << "" << "# x\npureto = 0xD010\n"
                                      << QStringList{"línea 2 de /etc/control-grua.conf", "«pureto = 0xD010»"};
        QTest::newRow("line without =") << "" << "0xD010\n" << QStringList{"línea 1"};
        QTest::newRow("twice in the file") << "" << "puerto = 0x378\npuerto = 0xD010\n" << QStringList{"más de una vez"};
        // A broken file is never hidden behind the option.
        QTest::newRow("option over a broken file") << "--port 0x278" << "puerto = nada\n" << QStringList{"«nada»"};
    }

    void badInputIsRefusedBeforeAnyPort()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, file);
        QFETCH(QStringList, mentions);
        const std::string contents = file.toStdString();
        // Stays empty if nothing is raised, which is how an accepted input is told from a refused
        // one below.
        QString message;
        try {
            PortAddressFrom(Arguments(Split(arguments)), File(file == "-" ? nullptr : contents.c_str()));
        } catch (const SettingError& error) {
            message = QString::fromStdString(error.Message());
        }
        QVERIFY2(!message.isEmpty(), "accepted");
        for (const QString& fragment : mentions)
            QVERIFY2(message.contains(fragment), qPrintable("«" + fragment + "» missing from: " + message));
        const QStringList lines = message.split('\n');
        // Exactly four lines, so a trailing line break would fail as well: it would add an empty
        // fifth part.
        QVERIFY2(lines.size() == 4, qPrintable(message));
        QVERIFY2(lines[1].startsWith("No se ha escrito nada en el puerto paralelo."), qPrintable(lines[1]));
        QVERIFY2(lines[3].startsWith("Detalle técnico: "), qPrintable(lines[3]));
    }

    void anUnreadableFileIsRefused()
    {
        // The contents are missing just as for an absent file. The error number is what sets the
        // two apart: here the default address must not be used.
        SettingFile file{"/etc/control-grua.conf", std::nullopt, EACCES};
        QString message;
        try {
            PortAddressFrom({}, file);
        } catch (const SettingError& error) {
            message = QString::fromStdString(error.Message());
        }
        for (const char* fragment : {"no se ha podido leer el fichero de configuración /etc/control-grua.conf",
                                        "(EACCES)"})
            QVERIFY2(message.contains(fragment), qPrintable(message));
    }

    // The programs take their operands where they have any (relays-off: the port added).
    void operandsGoWhereTheProgramTakesThem()
    {
        // With a vector to receive them, plain arguments are handed back and the option is still
        // read from among them. Without one, as in the stray argument row, they are refused.
        std::vector<std::string> operands;
        QCOMPARE(int(PortAddressFrom({"parport1", "--port", "0xD010"}, File(nullptr), &operands)), 0xD010);
        QCOMPARE(operands, std::vector<std::string>{"parport1"});
    }
};

// The tests need no window, so they run on a QCoreApplication without a display.
QTEST_GUILESS_MAIN(PortSettingTest)
#include "test_port_setting.moc"
