// SPDX-License-Identifier: GPL-3.0-or-later
// What each of the game's windows adds for a player who reads the screen: a focus ring
// around the focused control, as thick as the scale asks, and the zoom keys.
#include "ui/KeyGuard.h"
#include "ui/View.h"

#include <QApplication>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace quillow::view {

namespace {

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
} // namespace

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

} // namespace quillow::view
