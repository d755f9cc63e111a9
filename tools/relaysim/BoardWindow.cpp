#include "BoardWindow.h"

#include "panel/Unit1.h"
#include "relay/CommandTable.h"
#include "toolkit/FormLayout.h"
#include "wiring/Prueba.h"

#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const kTitle = "Simulador de relés";

// Where a program's window stands, frame included, as its layout puts it.
QRect WindowOf(const FormSpec& layout)
{
    return QRect(layout.left, layout.top, layout.width, layout.height);
}

// Between the two windows, so that their frames do not touch.
constexpr int kGap = 8;
// What a window manager's frame may add to the board's window.
const QSize kFrameAllowance(10, 32);
// The board's size in its tall arrangement, beside the console.
const QSize kTallSize(440, 385);

QString Binary(std::uint8_t byte)
{
    const QString bits = QString::number(byte, 2).rightJustified(8, '0');
    return bits.left(4) + " " + bits.right(4);
}

} // namespace

RelayLamp::RelayLamp(QWidget* parent) : QWidget(parent)
{
    setFixedSize(30, 30);
}

void RelayLamp::SetEnergised(bool energised)
{
    energised_ = energised;
    update();
}

void RelayLamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3));
    painter.setBrush(energised_ ? QColor(255, 0, 0) : QColor(171, 171, 171));
    painter.drawEllipse(QRectF(2.5, 2.5, 25, 25));
}

ProgramOnBoard ProgramAt(const std::string& path)
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (name == "control-grua-prueba")
        return {"La prueba de cableado", WindowOf(TPruebaLayout())};
    return {"La consola", WindowOf(TfsLayout())};
}

QPoint BoardPlace(const ProgramOnBoard& program, QSize size, QRect screen)
{
    const QRect& window = program.window;
    const QRect right(QPoint(window.right() + 1 + kGap, window.top()), size);
    if (screen.contains(right))
        return right.topLeft();
    const QRect below(QPoint(window.left(), window.bottom() + 1 + kGap), size);
    if (screen.contains(below))
        return below.topLeft();
    // Where even that does not fit, the board keeps wholly on the screen, over the program's bottom.
    QPoint at = below.topLeft();
    at.setX(std::max(screen.left(), std::min(at.x(), screen.right() + 1 - size.width())));
    at.setY(std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - size.height())));
    return at;
}

BoardWindow::BoardWindow(bool noRealPort, QRect screen, const std::string& programPath)
{
    const ProgramOnBoard program = ProgramAt(programPath);
    called_ = program.called;
    setWindowTitle(kTitle);
    if (screen.isNull())
        screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Beside the program where the screen is wide enough; else below it, the relays and the
    // texts side by side so that the board is low enough for what is left of a small screen.
    const QRect right(QPoint(program.window.right() + 1 + kGap, program.window.top()), kTallSize + kFrameAllowance);
    const bool tall = screen.contains(right);

    auto* notice = notice_ = new QLabel(this);
    notice->setWordWrap(true);
    noRealPort_ = noRealPort;
    notice->setText(QString(noRealPort ? "No se ha encontrado ningún puerto paralelo en 0x378. " : "") +
                    "<b>Placa simulada: no se conmuta nada real.</b>");
    notice->setStyleSheet("QLabel { background: #fff3c4; border: 1px solid #c8a400; padding: 6px; }");

    auto* board = board_ = new QGroupBox("Relés en el puerto 0x378", this);
    auto* grid = new QGridLayout(board);
    for (int n = 0; n < 8; ++n) {
        relays_[n] = new RelayLamp(board);
        relays_[n]->setObjectName(QString("RL%1").arg(n + 1));
        grid->addWidget(relays_[n], 0, n, Qt::AlignHCenter);
        auto* name = new QLabel(QString("RL%1").arg(n + 1), board);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        grid->addWidget(name, 1, n, Qt::AlignHCenter);
        lines_[n] = new QLabel(QString("D%1").arg(n), board);
        lines_[n]->setObjectName(QString("lineOfRL%1").arg(n + 1));
        // The connector's pin, "patilla" as the wiring check says it, its number on a line of
        // its own so that the columns stay narrow.
        pins_[n] = new QLabel(QString("patilla\n%1").arg(n + 2), board);
        pins_[n]->setAlignment(Qt::AlignHCenter);
        grid->addWidget(lines_[n], 2, n, Qt::AlignHCenter);
        grid->addWidget(pins_[n], 3, n, Qt::AlignHCenter);
    }

    command_ = new QLabel(this);
    byte_ = new QLabel(this);
    writes_ = new QLabel(this);
    console_ = new QLabel(this);
    QFont large = command_->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setBold(true);
    command_->setFont(large);
    command_->setObjectName("command");
    byte_->setObjectName("byte");
    writes_->setObjectName("writes");
    console_->setObjectName("console");

    auto* texts = new QVBoxLayout;
    for (QLabel* label : {command_, byte_, writes_, console_})
        texts->addWidget(label);
    texts->addStretch();
    // Tall: the notice, the relays and the texts one above the other. Wide: side by side in
    // that order, so that the board stays low.
    auto* layout = new QGridLayout(this);
    layout->addWidget(notice, 0, tall ? 0 : 1);
    layout->addWidget(board, tall ? 1 : 0, 0, tall ? 1 : 2, 1);
    layout->addLayout(texts, tall ? 2 : 1, tall ? 0 : 1);
    layout->setRowStretch(tall ? 2 : 1, 1);

    ShowState({});
    // move() places the frame, as the program's layout does; setGeometry() would place the inside.
    if (tall) {
        resize(kTallSize);
        move(right.topLeft());
        return;
    }
    // The texts' longest lines, so that the window does not change its size as they change.
    writes_->setText("Escrituras: 000000, la última a las 00:00:00.000");
    console_->setText(called_ + " ha terminado por la señal 00.");
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    texts->setSpacing(2);
    layout->activate();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    ShowState({});
    resize(size);
    move(BoardPlace(program, size + kFrameAllowance, screen));
    placeWhenShown_ = [this, program, screen] { move(BoardPlace(program, this->size() + kFrameAllowance, screen)); };
}

void BoardWindow::showEvent(QShowEvent* event)
{
    // Shown, the window may have grown to what its texts need: it is placed again by its size now.
    if (placeWhenShown_)
        placeWhenShown_();
    QWidget::showEvent(event);
}

void BoardWindow::ShowWiring(const BoardFaults& faults)
{
    faults_ = faults;
    const QString base = "0x" + QString::number(faults_.base, 16).toUpper();
    board_->setTitle("Relés en el puerto " + base);
    notice_->setText(QString(noRealPort_ ? "No se ha encontrado ningún puerto paralelo en " + base + ". " : "") +
                     "<b>Placa simulada: no se conmuta nada real.</b>");
    // The faults that make the port lie, as the window says them.
    QStringList port;
    if (faults_.empty)
        port << "en la dirección no responde nada (se lee 0xFF)";
    if (faults_.deafFrom)
        port << QString("desde la escritura %1 el puerto no toma los bytes").arg(*faults_.deafFrom);
    if (faults_.otherWriter)
        port << QString("otro programa escribe 0x%1 antes de la escritura %2")
                    .arg(QString::number(faults_.otherWriter->second, 16).rightJustified(2, '0').toUpper())
                    .arg(faults_.otherWriter->first);
    if (!port.isEmpty()) {
        notice_->setText(notice_->text() + "<br>Fallo del puerto: " + port.join("; ") + ".");
        notice_->setObjectName("notice");
    }
    if (!faults_.wiring)
        return;
    QStringList changes;
    for (int line = 0; line < 8; ++line) {
        const auto relay = (*faults_.wiring)[line];
        if (relay != line + 1)
            changes << (relay ? QString("D%1 a RL%2").arg(line).arg(*relay) : QString("D%1 a ningún relé").arg(line));
    }
    notice_->setText(notice_->text() + "<br>Cableado cambiado: " + (changes.isEmpty() ? "ninguno" : changes.join(", ")) + ".");
    notice_->setObjectName("notice");
    for (int n = 0; n < 8; ++n) {
        QStringList lines;
        QStringList pins;
        const std::uint8_t wired = faults_.LinesOf(n + 1);
        for (int line = 0; line < 8; ++line)
            if (wired & (1 << line)) {
                lines << QString("D%1").arg(line);
                pins << QString::number(line + 2);
            }
        lines_[n]->setText(lines.isEmpty() ? "—" : lines.join("+"));
        pins_[n]->setText(pins.isEmpty() ? "—" : "patilla\n" + pins.join("+"));
        // A relay not on its own line stands out.
        const bool own = wired == (1 << n);
        for (QLabel* label : {lines_[n], pins_[n]})
            label->setStyleSheet(own ? "" : "QLabel { color: #c00000; font-weight: bold; }");
    }
}

void BoardWindow::ShowState(const BoardState& state)
{
    // Where nothing answers at the address, no relay ever pulls in.
    const std::uint8_t latch = state.latch.value_or(0);
    const std::uint8_t relays = faults_.empty ? 0 : faults_.RelaysFor(latch);
    for (int n = 0; n < 8; ++n)
        relays_[n]->SetEnergised(state.latch && (relays & (1 << n)));

    if (!state.latch) {
        command_->setText("Orden: —");
        byte_->setText("Byte en el puerto: sin escribir todavía");
    } else {
        const auto command = CommandWithCode(latch);
        command_->setText(QString("Orden: %1").arg(
            command ? QString::fromUtf8(CommandName(*command).data(), int(CommandName(*command).size())) : "—"));
        const QString hex = QString::number(latch, 16).rightJustified(2, '0').toUpper();
        byte_->setText(QString("Byte en el puerto: 0x%1 (%2)").arg(hex, Binary(latch)));
    }
    writes_->setText(state.writes == 0 ? "Escrituras: 0"
                                       : QString("Escrituras: %1, la última a las %2")
                                             .arg(state.writes)
                                             .arg(QString::fromStdString(state.lastWriteTime)));
    if (state.ended) {
        const QString how = QString::fromStdString(*state.ended);
        const QString text = how.startsWith("exit ")
                                 ? QString("%1 ha terminado con el estado %2.").arg(called_, how.mid(5))
                                 : QString("%1 ha terminado por la señal %2.").arg(called_, how.mid(7));
        console_->setText(text);
        setWindowTitle(QString("%1 — %2").arg(kTitle, text));
    } else {
        console_->setText(called_ + " está en marcha.");
    }
}
