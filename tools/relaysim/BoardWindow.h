#pragma once

#include "SimulatedBoard.h"

#include <QRect>
#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;

// One relay of the board, drawn as a lamp: red while energised.
class RelayLamp : public QWidget {
public:
    explicit RelayLamp(QWidget* parent);
    void SetEnergised(bool energised);
    bool Energised() const { return energised_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool energised_ = false;
};

// "Simulador de relés": the eight relays with their data lines and pins, the command whose code
// is on the port, how many writes arrived and when the last one did, and how the console ended.
class BoardWindow : public QWidget {
public:
    // Stands beside the console's window on `screen` (the primary screen's free area unless
    // given), wholly on it: to the right where there is room, else below.
    explicit BoardWindow(bool noRealPort, QRect screen = {});

    // Shows the board miswired as `faults` say: which lines reach each relay, and the relays
    // that pull in for a byte from then on.
    void ShowWiring(const BoardFaults& faults);

    // Shows the board as it is now; call on the window's thread.
    void ShowState(const BoardState& state);

private:
    std::array<RelayLamp*, 8> relays_{};
    std::array<QLabel*, 8> lines_{};
    std::array<QLabel*, 8> pins_{};
    QLabel* notice_;
    QGroupBox* board_;
    bool noRealPort_ = false;
    BoardFaults faults_;
    QLabel* command_;
    QLabel* byte_;
    QLabel* writes_;
    QLabel* console_;
};
