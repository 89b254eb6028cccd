// SPDX-License-Identifier: GPL-3.0-or-later
// The game's look for a player who reads the screen: outlines that stand out from the
// window, readable switched-off text, the high-contrast palette and the focus ring's colour.
#include "ui/ViewStyle.h"

#include "ui/Twips.h"
#include "ui/View.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace quillow::view {

namespace {

bool highContrast = false;
bool applied = false; // the style and palette are in use

// Light text on black, a yellow focus and selection: every pair at least 7 to 1.
QPalette HighContrastPalette() {
    const QColor black(0, 0, 0), white(255, 255, 255), yellow(255, 255, 0);
    const QColor grey(0xb0, 0xb0, 0xb0); // switched-off controls: 9.9 to 1 on black
    QPalette p(white, black);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::ToolTipBase,
                      QPalette::AlternateBase})
        p.setColor(role, black);
    for (auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
          QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
        p.setColor(role, white);
    for (auto role :
         {QPalette::Highlight, QPalette::BrightText, QPalette::Link, QPalette::LinkVisited})
        p.setColor(role, yellow);
    p.setColor(QPalette::HighlightedText, black);
    p.setColor(QPalette::PlaceholderText, grey);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, grey);
    return p;
}

double Luminance(const QColor& c);
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour between from and to, the nearest to from that stands at least ratio to 1
// against background.
QColor Towards(const QColor& from, const QColor& to, const QColor& background, double ratio) {
    for (int step = 0; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor c = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                                          from.greenF() + (to.greenF() - from.greenF()) * t,
                                          from.blueF() + (to.blueF() - from.blueF()) * t);
        if (Contrast(c, background) >= ratio)
            return c;
    }
    return to;
}

// Every field, button and frame is outlined in a colour that stands out from the window
// (the toolkit's own outlines are shades of the window colour, faint on a light desktop
// and gone on black), as thick as the window's scale asks. A switched-off button has a
// dashed outline and a hatched face, so it is plainly not the one to press.
class OutlinedStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const bool on = option->state & State_Enabled;
        if (element == PE_PanelButtonCommand && !on) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            painter->save();
            const QColor ink = option->palette.color(QPalette::Disabled, QPalette::ButtonText);
            painter->fillRect(option->rect, QBrush(ink, Qt::BDiagPattern));
            painter->restore();
        } else {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
        switch (element) {
        case PE_FrameLineEdit:
        case PE_PanelButtonCommand:
        case PE_FrameGroupBox:
        case PE_Frame: {
            painter->save();
            const QColor ink = option->palette.color(on ? QPalette::Active : QPalette::Disabled,
                                                     QPalette::WindowText);
            const int w = OutlineWidth(WindowScale());
            QRect r = option->rect;
            // A frame's border runs below its title, as the toolkit draws it.
            if (element == PE_FrameGroupBox)
                if (auto* box = qobject_cast<const QGroupBox*>(widget);
                    box && !box->title().isEmpty())
                    r.setTop(r.top() +
                             std::max(pixelMetric(PM_ExclusiveIndicatorHeight, nullptr, nullptr),
                                      option->fontMetrics.height()) +
                             4);
            if (on) {
                painter->fillRect(QRect(r.left(), r.top(), r.width(), w), ink);
                painter->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), ink);
                painter->fillRect(QRect(r.left(), r.top(), w, r.height()), ink);
                painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), ink);
            } else {
                QPen pen(ink, w, Qt::DashLine, Qt::FlatCap);
                painter->setPen(pen);
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(QRectF(r).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
            }
            painter->restore();
            break;
        }
        default:
            break;
        }
    }
    // Room around each menu title, as around a label, at the menu bar's own scale: its
    // font's size against the default font's, as the main window sets it.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type != CT_MenuBarItem || !widget)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const double points = widget->font().pointSizeF(), base = QApplication::font().pointSizeF();
        const double scale = points > 0 && base > 0 ? std::max(1.0, points / base) : 1.0;
        return size + QSize(2 * TwipsToPixels(90, scale), 2 * TwipsToPixels(45, scale));
    }
    // The frame's title leaves room for the thicker outline.
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric == PM_DefaultFrameWidth)
            return std::max(base, OutlineWidth(WindowScale()));
        return base;
    }
};

// Text on a switched-off control at least 4.5 to 1 against its background: the toolkit's
// own grey is often below 2 to 1, so a player could not read the Spin button while a
// consonant is due.
void ReadableDisabledText(QPalette& p) {
    for (auto [role, behind] : {std::pair{QPalette::WindowText, QPalette::Window},
                                std::pair{QPalette::ButtonText, QPalette::Button},
                                std::pair{QPalette::Text, QPalette::Base}}) {
        const QColor background = p.color(QPalette::Disabled, behind);
        p.setColor(QPalette::Disabled, role,
                   Towards(p.color(QPalette::Disabled, role), p.color(QPalette::Active, role),
                           background, 4.5));
    }
}

double Luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
} // namespace

void ApplyPalette() {
    applied = true;
    QApplication::setStyle(new OutlinedStyle);
    // Otherwise the desktop's palette, light or dark, with readable switched-off text.
    QPalette p = highContrast ? HighContrastPalette() : QApplication::palette();
    ReadableDisabledText(p);
    QApplication::setPalette(p);
}

void UseHighContrast() {
    highContrast = true;
    if (applied)
        ApplyPalette();
}

bool HighContrast() {
    return highContrast;
}

QColor RingColour(const QPalette& palette) {
    if (highContrast)
        return QColor(255, 255, 0);
    // Dark blue on a light window, amber on a dark one: at least 7 to 1 either way.
    return Luminance(palette.color(QPalette::Window)) > 0.3 ? QColor(0x0a, 0x3f, 0x8f)
                                                            : QColor(0xff, 0xd8, 0x00);
}

} // namespace quillow::view
