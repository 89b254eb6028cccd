// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/View.h"

#include "ui/SettingsFile.h"
#include "ui/Twips.h"
#include "ui/ViewStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <tuple>

namespace quillow::view {

namespace {

bool setUp = false;

SettingsFile Settings() {
    // The user's configuration folder: Quillow/Quillow.conf, used only where that is safe.
    return {};
}

double windowScale = 0; // 0: the main window has not told it yet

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

QFont MakeFont(const DesignedFont& design, double scale) {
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
        UseHighContrast();
    ApplyPalette();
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
    // Each font of the design is made once per scale: a font made anew is looked up anew
    // by every control it is set on, at every re-layout, where a font kept is known
    // already (and a control given the font it has does nothing).
    static std::map<std::tuple<QString, double, bool, bool, int, double>, QFont> made;
    static QFont madeFrom; // the default font they were made from
    static bool clearedAtExit = false;
    const QFont base = QApplication::font();
    if (!(base == madeFrom) || made.size() > 512) {
        made.clear();
        madeFrom = base;
    }
    if (!clearedAtExit) {
        // Gone before the toolkit's fonts are.
        qAddPostRoutine([] {
            made.clear();
            madeFrom = QFont();
            clearedAtExit = false;
        });
        clearedAtExit = true;
    }
    const auto key = std::make_tuple(design.family, design.points, design.bold, design.monospace,
                                     design.letterSpacingPercent, scale);
    auto found = made.find(key);
    if (found == made.end())
        found = made.emplace(key, MakeFont(design, scale)).first;
    return found->second;
}

void SetFonts(const std::vector<Designed>& design, double scale) {
    for (const Designed& d : design) {
        // The default font at the design size is left unset, as designed.
        if (d.font.family.isEmpty() && d.font.points <= 0 && scale == 1.0)
            d.control->setFont(QFont());
        else
            d.control->setFont(ScaledFont(d.font, scale));
    }
}

void Lay(const std::vector<Designed>& design, double scale, QPoint offset) {
    SetFonts(design, scale);
    for (const Designed& d : design)
        d.control->setGeometry(Twips(d.left, d.top, d.width, d.height, scale));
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

void ClientArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (resized_)
        resized_();
}

} // namespace quillow::view
