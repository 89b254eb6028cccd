// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HistoryWindow.h"

#include "ui/Captions.h"
#include "ui/View.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace quillow {

void ShowHistory() {
    // Becomes null once the dialog is deleted on close, so F9 while it is open only brings it
    // forward, and after closing builds a new one from the whole history.
    static QPointer<QDialog> open;
    if (open) {
        open->activateWindow();
        return;
    }
    auto* window = new QDialog(QApplication::activeWindow());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Said this game"));
    window->setFont(view::ScaledFont({}, view::WindowScale()));
    // The focus ring, as on every window of the game; let go before the window goes.
    view::InstallFocusRing(window, [] { return view::WindowScale(); });
    QObject::connect(window, &QDialog::finished, [window] { view::Release(window); });
    auto* list = new QListWidget(window);
    list->setAccessibleName(QStringLiteral("Said this game"));
    list->setWordWrap(true);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(list);
    // Each burst is appended and made current, so the newest line is where the screen reader
    // stands.
    auto add = [list](const QString& burst) {
        list->addItem(burst);
        list->setCurrentRow(list->count() - 1);
    };
    for (const QString& burst : Captions::Instance().History())
        add(burst);
    // The list is the connection's context: new bursts stop arriving once the list goes with its
    // dialog.
    QObject::connect(&Captions::Instance(), &Captions::Said, list, add);
    // About seventy average characters wide and sixteen lines tall, in the scaled font set above.
    window->resize(window->fontMetrics().averageCharWidth() * 70,
                   window->fontMetrics().height() * 16);
    open = window;
    window->setModal(true);
    window->show();
    list->setFocus(Qt::OtherFocusReason);
}

} // namespace quillow
