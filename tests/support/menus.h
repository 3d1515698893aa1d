#pragma once

#include "support/window_input.h"

#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTimer>

#include <functional>

// Runs `open`, which is to bring up a menu (a press of the right button, a key), and
// picks `choice` from it with the pointer, as a person does; an empty or missing choice
// closes it. Returns the menu's entries.
inline QStringList pickFromMenu(const std::function<void()> &open, const QString &choice)
{
    QStringList entries;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !entries.isEmpty())
            return;
        // The menu opened on the right button's press; a person lets go of it first.
        if (QGuiApplication::mouseButtons() & Qt::RightButton)
            QTest::mouseRelease(menu->windowHandle(), Qt::RightButton, {}, QPoint(1, 1));
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->text();
        }
        for (QAction *action : menu->actions()) {
            if (action->text() == choice) {
                WindowInput::click(menu, menu->actionGeometry(action).center());
                return;
            }
        }
        menu->close();
    });
    watcher.start(20);
    open();
    return entries;
}
