#pragma once

#include "TestPorts.h"
#include "panel/Unit1.h"
#include "relay/PortSeam.h"
#include "toolkit/qt/Native.h"

#include <QTest>

#include <initializer_list>
#include <memory>
#include <vector>

// The values the port should have been given when `commands` ran in turn, from the product's
// own table (test_command_table checks that table against the board's wiring).
inline std::vector<std::uint16_t> CodesOf(std::initializer_list<MachineCommand> commands)
{
    std::vector<std::uint16_t> codes;
    for (const MachineCommand command : commands)
        codes.push_back(CodeOf(command));
    return codes;
}

// The console's window, created and shown as at start-up, on a recording port.
struct ConsoleFixture {
    RecordingPort port;
    ScopedRelayPortReplacement seam{port};
    std::unique_ptr<Tfs> form;

    ConsoleFixture()
    {
        form = std::make_unique<Tfs>();
        form->DoCreate();
        form->Show();
        QWidget* window = WidgetOf(*form);
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the console's window did not become active");
        port.Clear();
    }

    QWidget* Window() const { return WidgetOf(*form); }
    QWidget* Widget(const std::string& name) const { return WidgetOf(*form->FindComponent(name)); }

    void Click(const std::string& name) const
    {
        QWidget* button = Widget(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // The lit lamps, by the motion each one shows.
    std::vector<MachineCommand> LitLamps() const
    {
        std::vector<MachineCommand> lit;
        for (const LampPair& pair : LampPairs) {
            const IndicatorLamp& lamp = form->LampOf(pair.motion);
            if (lamp.circle->Brush().Color() == clRed && lamp.text->Text() == "ON")
                lit.push_back(pair.motion);
            else if (lamp.circle->Brush().Color() != clAppWorkSpace || lamp.text->Text() != "OFF")
                qWarning("lamp %s is neither lit nor dark", std::string(pair.circle).c_str());
        }
        return lit;
    }
};
