/*
 * Paints pictures in memory with QPainter, so no image files are loaded. The banner and the
 * program icon derive their measures from the requested size, while the gear frame and the scan
 * icon use fixed coordinates. The gear shapes come from GearsClip, which keeps the still frames in
 * line with the clip. QPixmap needs the application object, so these functions can be called only
 * once it exists.
 */
#include "pictures.h"

#include "gearsclip.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kalvix::pictures {

namespace {

// The painter is moved and turned so that the outline can be drawn around the origin; save and
// restore keep this from affecting later drawing. The other radii are fractions of outer, so the
// gear keeps its shape at any size.
void drawGear(QPainter& p, QPointF centre, double outer, int teeth, double turn, const QColor& colour)
{
    p.save();
    p.translate(centre);
    p.rotate(turn);
    QRadialGradient fill(QPointF(0, 0), outer);
    fill.setColorAt(0, colour.lighter(140));
    fill.setColorAt(1, colour);
    p.setBrush(fill);
    p.setPen(QPen(colour.darker(170), 1));
    p.drawPath(GearsClip::gearOutline(teeth, outer * 0.78, outer, outer * 0.25));
    p.restore();
}

} // namespace

QPixmap gearFrame(int frame)
{
    QPixmap pix(65, 57);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // In C++ the remainder of a negative number is negative, hence the + 5 and second % 5. Frame 0
    // gives -1, then 4, the same as frame 5; frame 6 wraps to 0.
    const int f = ((frame - 1) % 5 + 5) % 5; // 0..4
    GearsClip::paintGears(p, QRectF(0, 0, 65, 57), f / 5.0);
    return pix;
}

QPixmap homeBanner(const QSize& size)
{
    QPixmap pix(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(28, 52, 110));
    sky.setColorAt(1, QColor(70, 110, 180));
    // A new pixmap has undefined content; this opaque fill covers all of it, so no clearing is
    // needed first.
    p.fillRect(pix.rect(), sky);

    // The rail.
    const int railY = size.height() * 62 / 100;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 195, 205));
    p.drawRect(QRect(0, railY, size.width(), size.height() / 9));
    p.setBrush(QColor(150, 155, 165));
    p.drawRect(QRect(0, railY + size.height() / 9 - 3, size.width(), 3));

    // Three modules on it.
    const int modW = qMax(30, size.width() / 9);
    const int modH = size.height() * 70 / 100;
    const int top = (size.height() - modH) / 2;
    for (int i = 0; i < 3; ++i) {
        // The step is one and a quarter module widths. At a width of 720, modW is 80 and the
        // modules start at 57, 157 and 257; the last ends at 337, short of the text at 360.
        const int x = size.width() * 8 / 100 + i * (modW + modW / 4);
        QRectF body(x, top, modW, modH);
        QLinearGradient g(body.topLeft(), body.topRight());
        g.setColorAt(0, QColor(235, 235, 228));
        g.setColorAt(1, QColor(200, 200, 192));
        p.setBrush(g);
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawRoundedRect(body, 4, 4);
        // terminals
        p.setBrush(QColor(60, 120, 60));
        p.drawRect(QRectF(x + 4, top + 4, modW - 8, modH / 8.0));
        p.drawRect(QRectF(x + 4, top + modH - 4 - modH / 8.0, modW - 8, modH / 8.0));
        // lamps
        for (int l = 0; l < 5; ++l) {
            // Adding i shifts the pattern, so neighbouring modules differ: the outer two light
            // lamps 0, 2 and 4, the middle one 1 and 3.
            const bool on = (l + i) % 2 == 0;
            p.setBrush(on ? QColor(255, 0, 0) : QColor(64, 0, 0));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(x + modW / 2.0, top + modH * 0.3 + l * modH * 0.09), 3, 3);
        }
        p.setPen(QPen(QColor(90, 90, 90), 1));
    }

    // The series name above the rail, the line under it below the rail.
    const int railBottom = railY + size.height() / 9;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(qMax(14, size.height() / 4));
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    const int textLeft = size.width() * 50 / 100;
    const int textWidth = size.width() - textLeft - size.width() / 50;
    p.drawText(QRect(textLeft, 0, textWidth, railY - 4), Qt::AlignBottom | Qt::AlignLeft, QStringLiteral("Velmar"));
    font.setPixelSize(qMax(9, size.height() / 10));
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(220, 230, 255));
    p.drawText(QRect(textLeft, railBottom, textWidth, size.height() - railBottom), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Modbus RTU I/O modules"));
    return pix;
}

QIcon programIcon()
{
    QIcon icon;
    // Each size is drawn on its own, so the small icons are not scaled down from a large one.
    for (int side : {16, 32, 48, 64}) {
        QPixmap pix(side, side);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(28, 52, 110));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, side, side), side / 6.0, side / 6.0);
        drawGear(p, QPointF(side / 2.0, side / 2.0), side * 0.40, 10, 0, QColor(230, 170, 50));
        icon.addPixmap(pix);
    }
    return icon;
}

QIcon scanIcon()
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // plug
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(120, 120, 130));
    p.drawRoundedRect(QRectF(3, 14, 14, 12), 2, 2);
    p.setBrush(QColor(200, 170, 60));
    p.drawRect(QRectF(6, 8, 2.5, 6));
    p.drawRect(QRectF(11.5, 8, 2.5, 6));
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawLine(QPointF(10, 26), QPointF(10, 31));
    // magnifier
    p.setPen(QPen(QColor(20, 40, 110), 3));
    // The lens is partly transparent, so the corner of the plug drawn beneath it shows through.
    p.setBrush(QColor(200, 225, 255, 160));
    p.drawEllipse(QPointF(21, 12), 7, 7);
    p.setPen(QPen(QColor(20, 40, 110), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(26, 17), QPointF(30, 22));
    return QIcon(pix);
}

} // namespace kalvix::pictures
