// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/View.h"

#include "ui/KeyGuard.h"
#include "ui/SettingsFile.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QFocusFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <climits>
#include <cmath>

namespace quillow::view {

namespace {

bool setUp = false;
bool highContrast = false;

SettingsFile Settings() {
    // The user's configuration folder: Quillow/Quillow.conf, used only where that is safe.
    return {};
}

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

double windowScale = 0; // 0: the main window has not told it yet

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

void ApplyPalette() {
    QApplication::setStyle(new OutlinedStyle);
    // Otherwise the desktop's palette, light or dark, with readable switched-off text.
    QPalette p = highContrast ? HighContrastPalette() : QApplication::palette();
    ReadableDisabledText(p);
    QApplication::setPalette(p);
}

double Luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The ring: a frame drawn just outside the focused control, in the gap around it. A
// focus frame is no control of its own, so the screen reader never meets it.
class Ring : public QFocusFrame {
public:
    Ring(QWidget* window, std::function<double()> scale)
        : QFocusFrame(window), scale_(std::move(scale)) {
        auto* style = new RingStyle(this);
        style->setParent(this);
        setStyle(style);
    }
    int Width() const { return RingWidth(scale_()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = Width();
        const QColor colour = RingColour(palette());
        const QRect r = rect();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
        painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), colour);
        painter.fillRect(QRect(r.left(), r.top(), w, r.height()), colour);
        painter.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), colour);
    }

private:
    // The ring's width is the focus frame's margin around the control.
    class RingStyle : public QProxyStyle {
    public:
        explicit RingStyle(Ring* ring) : ring_(ring) {}
        int pixelMetric(PixelMetric metric, const QStyleOption* option,
                        const QWidget* widget) const override {
            if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
                return ring_->Width();
            return QProxyStyle::pixelMetric(metric, option, widget);
        }

    private:
        Ring* ring_;
    };

    std::function<double()> scale_;
};

// Sees the keys of one window before its controls do, and takes the zoom keys.
class ZoomKeys : public QObject {
public:
    ZoomKeys(QWidget* window, std::function<void(int)> zoom)
        : QObject(window), window_(window), zoom_(std::move(zoom)) {
        KeyGuard::InstallKeyPreview(this);
    }
    ~ZoomKeys() override {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease &&
            type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier) || (key->modifiers() & Qt::AltModifier))
            return false;
        int direction;
        switch (key->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            direction = 1;
            break;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            direction = -1;
            break;
        case Qt::Key_0:
        case Qt::Key_ParenRight:
            direction = 0;
            break;
        default:
            return false;
        }
        if (type == QEvent::ShortcutOverride) {
            event->accept(); // ours, not a shortcut's
            return true;
        }
        // The press zooms; neither it nor its release goes on to the game.
        if (type == QEvent::KeyPress)
            zoom_(direction);
        return true;
    }

private:
    QWidget* window_;
    std::function<void(int)> zoom_;
};

// Where a frame's own controls may start: below its title.
int FirstFreeRow(QGroupBox* box, double scale) {
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    const QRect contents =
        box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, box);
    const int gap = std::max(2, static_cast<int>(std::lround(2 * scale)));
    // Below the outline too, which runs below the title (see OutlinedStyle).
    const QRect frame =
        box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, box);
    const int outline = frame.top() +
                        std::max(box->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight),
                                 box->fontMetrics().height()) +
                        4 + OutlineWidth(scale);
    return std::max({label.bottom() + 1 + gap, contents.top(), outline + gap});
}

} // namespace

void SetUp() {
    if (setUp)
        return;
    setUp = true;
    // The design's faces are rarely installed here: metric-compatible faces stand in for
    // them where they are, then the common free faces.
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                               QStringLiteral("DejaVu Sans Mono")});
    for (const QString& sans : {QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma")})
        QFont::insertSubstitutions(
            sans, {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont sans = QApplication::font();
    sans.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    sans.setStyleHint(QFont::SansSerif);
    QApplication::setFont(sans);
    // A steady text cursor: easier to find than a blinking one, and a game that waits for
    // its player has no reason to wake up twice a second to redraw it.
    QApplication::setCursorFlashTime(0);
    if (Settings().value(QStringLiteral("View/HighContrast"), false).toBool())
        highContrast = true;
    ApplyPalette();
}

void UseHighContrast() {
    highContrast = true;
    if (setUp)
        ApplyPalette();
}

bool HighContrast() {
    return highContrast;
}

int ZoomSteps() {
    const int steps = Settings().value(QStringLiteral("View/Zoom"), 0).toInt();
    return std::clamp(steps, MinZoomSteps, MaxZoomSteps);
}

void SetZoomSteps(int steps) {
    Settings().setValue(QStringLiteral("View/Zoom"), std::clamp(steps, MinZoomSteps, MaxZoomSteps));
}

QRect RestoredPlace() {
    return Settings().value(QStringLiteral("View/RestoredPlace")).toRect();
}

void SetRestoredPlace(const QRect& place) {
    Settings().setValue(QStringLiteral("View/RestoredPlace"), place);
}

double ZoomFactor(int steps) {
    return std::pow(1.25, steps);
}

double WindowScale() {
    if (windowScale >= 1.0)
        return windowScale;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::max(1.0, ZoomFactor(ZoomSteps()));
    return FitScale(screen->availableGeometry().size(), MainDesign, ZoomFactor(ZoomSteps()));
}

void SetWindowScale(double scale) {
    windowScale = scale;
}

void PlaceClearOf(QWidget* box, const QRect& keepClear) {
    QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The window manager's title bar above the box, roughly.
    const int title = box->fontMetrics().height() + 12;
    const QSize size(box->width(), box->height() + title);
    const int gap = 8;
    QPoint at;
    if (keepClear.isValid() && keepClear.bottom() + gap + size.height() <= room.bottom()) {
        at = QPoint(keepClear.center().x() - size.width() / 2, keepClear.bottom() + gap);
    } else if (keepClear.isValid() && keepClear.right() + gap + size.width() <= room.right()) {
        at = QPoint(keepClear.right() + gap, keepClear.top());
    } else if (keepClear.isValid() && keepClear.left() - gap - size.width() >= room.left()) {
        at = QPoint(keepClear.left() - gap - size.width(), keepClear.top());
    } else if (keepClear.isValid() && keepClear.top() - gap - size.height() >= room.top()) {
        at = QPoint(keepClear.center().x() - size.width() / 2,
                    keepClear.top() - gap - size.height());
    } else {
        at = QPoint(room.center().x() - size.width() / 2, room.bottom() - size.height());
    }
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
    box->move(at);
}

double FitScale(QSize client, QSize designTwips, double zoomFactor) {
    const double fit = std::min(client.width() * 15.0 / designTwips.width(),
                                client.height() * 15.0 / designTwips.height());
    const double scale = std::clamp(fit * zoomFactor, 1.0, MaxScale);
    return std::max(1.0, std::floor(scale * 16.0) / 16.0);
}

QFont ScaledFont(const DesignedFont& design, double scale) {
    QFont font = design.family.isEmpty() ? QApplication::font() : QFont(design.family);
    if (design.monospace)
        font.setStyleHint(QFont::Monospace);
    else if (!design.family.isEmpty())
        font.setStyleHint(QFont::SansSerif);
    const double points = design.points > 0 ? design.points : QApplication::font().pointSizeF();
    font.setPointSizeF(points * scale);
    font.setBold(design.bold);
    if (design.letterSpacingPercent > 0)
        font.setLetterSpacing(QFont::PercentageSpacing, design.letterSpacingPercent);
    return font;
}

void Lay(const std::vector<Designed>& design, double scale, QPoint offset) {
    for (const Designed& d : design) {
        QWidget* c = d.control;
        // The default font at the design size is left unset, as designed.
        if (d.font.family.isEmpty() && d.font.points <= 0 && scale == 1.0)
            c->setFont(QFont());
        else
            c->setFont(ScaledFont(d.font, scale));
        c->setGeometry(Twips(d.left, d.top, d.width, d.height, scale));
    }
    for (const Designed& d : design) {
        QWidget* c = d.control;
        if (!qobject_cast<QGroupBox*>(c->parentWidget()))
            c->move(c->pos() + offset);
        // A caption is never cut short: where the font is wider than the design allowed
        // for, the label grows to the right.
        if (auto* label = qobject_cast<QLabel*>(c); label && !label->text().isEmpty())
            if (label->sizeHint().width() > label->width())
                label->resize(label->sizeHint().width(), label->height());
    }
    // A frame's title sits above its border here, where the design had it on the border:
    // the frame's controls move down below the title, and the frame grows to keep them.
    for (const Designed& d : design) {
        auto* box = qobject_cast<QGroupBox*>(d.control);
        if (!box)
            continue;
        int top = INT_MAX, bottom = 0;
        std::vector<QWidget*> inside;
        for (const Designed& e : design)
            if (e.control->parentWidget() == box) {
                inside.push_back(e.control);
                top = std::min(top, e.control->y());
                bottom = std::max(bottom, e.control->geometry().bottom());
            }
        if (inside.empty())
            continue;
        const int shift = std::max(0, FirstFreeRow(box, scale) - top);
        if (shift == 0)
            continue;
        for (QWidget* c : inside)
            c->move(c->x(), c->y() + shift);
        const int border = std::max(2, static_cast<int>(std::lround(2 * scale)));
        const int needed = bottom + shift + 1 + border;
        if (needed > box->height())
            box->resize(box->width(), needed);
    }
}

int OutlineWidth(double scale) {
    return std::max(2, static_cast<int>(std::lround(scale)));
}

int RingWidth(double scale) {
    return std::max(2, static_cast<int>(std::lround(1.5 * scale)));
}

QColor RingColour(const QPalette& palette) {
    if (highContrast)
        return QColor(255, 255, 0);
    // Dark blue on a light window, amber on a dark one: at least 7 to 1 either way.
    return Luminance(palette.color(QPalette::Window)) > 0.3 ? QColor(0x0a, 0x3f, 0x8f)
                                                            : QColor(0xff, 0xd8, 0x00);
}

void InstallFocusRing(QWidget* window, std::function<double()> scale) {
    QPointer<Ring> ring = new Ring(window, std::move(scale));
    ring->hide();
    QObject::connect(qApp, &QApplication::focusChanged, window,
                     [window, ring](QWidget*, QWidget* now) {
                         if (!ring)
                             return;
                         if (now && now != window && now->window() == window &&
                             now->focusPolicy() != Qt::NoFocus) {
                             ring->setWidget(now);
                             ring->show();
                         } else if (!now || now->window() == window) {
                             ring->setWidget(nullptr);
                             ring->hide();
                         }
                     });
}

void InstallZoomKeys(QWidget* window, std::function<void(int)> zoom) {
    new ZoomKeys(window, std::move(zoom));
}

void Release(QWidget* window) {
    for (QObject* child : window->children())
        if (dynamic_cast<ZoomKeys*>(child))
            delete child;
    for (QFocusFrame* ring : window->findChildren<QFocusFrame*>())
        if (dynamic_cast<Ring*>(ring))
            delete ring;
    QObject::disconnect(qApp, &QApplication::focusChanged, window, nullptr);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (resized_)
        resized_();
}

} // namespace quillow::view
