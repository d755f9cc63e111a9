#include "BoardWindow.h"

#include "relay/CommandTable.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const char* const kTitle = "Simulador de relés";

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

BoardWindow::BoardWindow(bool noRealPort)
{
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);

    auto* notice = new QLabel(this);
    notice->setWordWrap(true);
    notice->setText(QString(noRealPort ? "No se ha encontrado ningún puerto paralelo en 0x378. " : "") +
                    "<b>Placa simulada: no se conmuta nada real.</b>");
    notice->setStyleSheet("QLabel { background: #fff3c4; border: 1px solid #c8a400; padding: 6px; }");
    layout->addWidget(notice);

    auto* board = new QGroupBox("Relés en el puerto 0x378", this);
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
        grid->addWidget(new QLabel(QString("D%1").arg(n), board), 2, n, Qt::AlignHCenter);
        grid->addWidget(new QLabel(QString("pin %1").arg(n + 2), board), 3, n, Qt::AlignHCenter);
    }
    layout->addWidget(board);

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
    for (QLabel* label : {command_, byte_, writes_, console_})
        layout->addWidget(label);
    layout->addStretch();

    ShowState({});
    move(167 + 704 + 16, 140);
    resize(440, 385);
}

void BoardWindow::ShowState(const BoardState& state)
{
    const std::uint8_t latch = state.latch.value_or(0);
    for (int n = 0; n < 8; ++n)
        relays_[n]->SetEnergised(state.latch && (latch & (1 << n)));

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
                                 ? QString("La consola ha terminado con el estado %1.").arg(how.mid(5))
                                 : QString("La consola ha terminado por la señal %1.").arg(how.mid(7));
        console_->setText(text);
        setWindowTitle(QString("%1 — %2").arg(kTitle, text));
    } else {
        console_->setText("La consola está en marcha.");
    }
}
