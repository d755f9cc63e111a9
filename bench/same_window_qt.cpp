// The console's window written the straightforward way in plain Qt 6 Widgets, with none of our
// toolkit: what a developer would otherwise write, and so the fair yardstick for what the
// toolkit layer costs. Two QGroupBox, seventeen QPushButton with 18 x 18 icons, tooltips and the
// hand cursor, eight lamps (a widget painting a circle, and a QLabel), the same fonts, and the
// relay port opened and switched off before the window shows. Motions act on `clicked`, stops on
// `pressed`, as the console's do.
//
// Captions, positions, fonts, hints and glyph pictures come from the console's own layout table
// and glyph bitmaps (only their data is linked, none of the toolkit's code), and which command a
// button runs and which lamp it lights from the console's command and lamp tables, so the two
// windows cannot drift apart.

#include "BarePort.h"

#include "panel/IndicatorLamp.h"
#include "panel/Unit1.h"
#include "relay/CommandTable.h"
#include "toolkit/FormLayout.h"
#include "toolkit_embedded.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

namespace {

// A lamp: a circle with a thick black outline, grey when off and red when on.
class Lamp : public QWidget {
public:
    using QWidget::QWidget;

    void SetLit(bool lit)
    {
        if (lit == lit_)
            return;
        lit_ = lit;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int side = std::min(width(), height());
        const QRect circle((width() - side) / 2, (height() - side) / 2, side, side);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(circle);
        painter.setBrush(lit_ ? QColor(Qt::red) : QColor(171, 171, 171));
        painter.drawEllipse(circle.adjusted(5, 5, -5, -5));
    }

private:
    bool lit_ = false;
};

class Window : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        BarePortWrite(0);
        event->accept();
    }
};

QFont FontOf(const TFont& font)
{
    QFont qfont(QString::fromStdString(font.name));
    qfont.setPixelSize(-font.height);
    return qfont;
}

QPixmap Abort()
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(128, 0, 0), 1));
    painter.setBrush(QColor(220, 0, 0));
    painter.drawEllipse(QRectF(1.5, 1.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(6, 6), QPointF(12, 12));
    painter.drawLine(QPointF(12, 6), QPointF(6, 12));
    return pixmap;
}

// A bitmap of side-by-side pictures (enabled, disabled) whose bottom-left colour is transparent.
QIcon FromBitmap(const EmbeddedFile& file, int count)
{
    QPixmap strip;
    strip.loadFromData(file.bytes, uint(file.size), "BMP");
    const QColor key = strip.toImage().pixelColor(0, strip.height() - 1);
    const int side = strip.width() / count;
    QIcon icon;
    for (int i = 0; i < count; ++i) {
        QPixmap part = strip.copy(i * side, 0, side, strip.height());
        part.setMask(part.createMaskFromColor(key, Qt::MaskInColor));
        icon.addPixmap(part, i == 0 ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions("MS Sans Serif", {"Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
    const FormSpec& layout = TfsLayout();

    Window window;
    window.setWindowTitle(QString::fromUtf8(layout.caption.data(), qsizetype(layout.caption.size())));
    window.setFont(FontOf(layout.font));
    if (layout.icon) {
        QPixmap icon;
        icon.loadFromData(layout.icon->bytes, uint(layout.icon->size), "BMP");
        window.setWindowIcon(icon);
    }
    window.setGeometry(layout.left, layout.top, layout.width, layout.height);

    // The retry kind's picture is the toolkit's bitmap (data only); the abort kind's is drawn.
    const QIcon retry(FromBitmap(toolkit_images::RetryGlyph, 2)), abort(Abort());
    std::map<std::string_view, QWidget*> byName;
    std::map<std::string_view, Lamp*> lamps;
    std::map<std::string_view, QLabel*> labels;
    std::map<std::string_view, QPushButton*> buttons;
    for (const ControlSpec& row : layout.controls) {
        QWidget* parent = row.parent.empty() ? &window : byName.at(row.parent);
        const QString caption = QString::fromUtf8(row.caption.data(), qsizetype(row.caption.size()));
        QWidget* widget = nullptr;
        if (row.className == "TGroupBox") {
            auto* box = new QGroupBox(caption, parent);
            widget = box;
        } else if (row.className == "TShape") {
            auto* lamp = new Lamp(parent);
            lamps[row.name] = lamp;
            widget = lamp;
        } else if (row.className == "TLabel") {
            auto* label = new QLabel(caption, parent);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            labels[row.name] = label;
            widget = label;
        } else {
            auto* button = new QPushButton(caption, parent);
            button->setIconSize(QSize(18, 18));
            const ControlStyle& style = *row.style;
            if (style.kind == bkRetry)
                button->setIcon(retry);
            else if (style.kind == bkAbort)
                button->setIcon(abort);
            else if (style.glyph)
                button->setIcon(FromBitmap(*style.glyph, style.numGlyphs));
            button->setCursor(Qt::PointingHandCursor);
            buttons[row.name] = button;
            widget = button;
        }
        widget->setGeometry(row.left, row.top, row.width, row.height);
        if (row.style && row.style->font)
            widget->setFont(FontOf(*row.style->font));
        if (!row.hint.empty())
            widget->setToolTip(QString::fromUtf8(row.hint.data(), qsizetype(row.hint.size())));
        byName[row.name] = widget;
    }

    struct Light {
        Lamp* circle;
        QLabel* text;
    };
    std::map<MachineCommand, Light> lightOf;
    for (const LampPair& pair : LampPairs)
        lightOf[pair.motion] = {lamps.at(pair.circle), labels.at(pair.text)};
    auto show = [&](MachineCommand running) {
        for (auto& [motion, light] : lightOf) {
            const bool lit = motion == running;
            light.circle->SetLit(lit);
            light.text->setText(lit ? "ON" : "OFF");
        }
    };
    for (const ControlSpec& row : layout.controls) {
        if (row.onClick.empty())
            continue;
        QPushButton* button = buttons.at(row.name);
        const std::string_view handler = row.onClick.substr(0, row.onClick.size() - std::string_view("Click").size());
        if (handler == "Salir") {
            QObject::connect(button, &QPushButton::clicked, [] {
                BarePortWrite(0);
                QApplication::exit(0);
            });
            continue;
        }
        for (const CommandEntry& entry : CommandTable) {
            if (entry.name != handler)
                continue;
            const MachineCommand command = entry.command;
            const std::uint8_t code = entry.code;
            const auto act = [&show, command, code] {
                BarePortWrite(code);
                show(command);
            };
            if (IsMotion(command))
                QObject::connect(button, &QPushButton::clicked, act);
            else
                QObject::connect(button, &QPushButton::pressed, act);
        }
    }

    BarePortOpenAt(RelayPortAddress);
    BarePortWrite(0);
    window.show();
    return app.exec();
}
