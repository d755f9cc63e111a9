#pragma once

#include "SimulatedBoard.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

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

// The program the board runs, as the board speaks of it and where its window stands.
struct ProgramOnBoard {
    QString called;    // "La consola", "La prueba de cableado"
    QRect window;      // its window's frame as its layout puts it
    QRect keepClear;   // the part of that window the board never covers where it can help it
};

// The program whose path is `path`: the console, the wiring check, or another (taken as the
// console, whose window the board knows).
ProgramOnBoard ProgramAt(const std::string& path);

// Where the board's window stands, its frame of `size`, beside `program` on `screen`: to the
// right where there is room, else below, else on the screen without covering what the program
// keeps clear where that can be, else wholly on the screen.
QPoint BoardPlace(const ProgramOnBoard& program, QSize size, QRect screen);

// "Simulador de relés": the eight relays with their data lines and pins, the command whose code
// is on the port, how many writes arrived and when the last one did, and how the program ended.
class BoardWindow : public QWidget {
public:
    // Stands beside the window of the program at `programPath` on `screen` (the primary
    // screen's free area unless given), wholly on it.
    explicit BoardWindow(bool noRealPort, QRect screen = {}, const std::string& programPath = "control-grua");

    // Shows the board miswired as `faults` say: which lines reach each relay, and the relays
    // that pull in for a byte from then on.
    void ShowWiring(const BoardFaults& faults);

    // Shows the board as it is now; call on the window's thread.
    void ShowState(const BoardState& state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> placeWhenShown_;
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
    QString called_;
};
