#pragma once

// The program's window with one file open and its tab's expression row at hand, for the tests of
// applying an expression in the window.

#include "expressionrow.h"
#include "mainwindow.h"
#include "segyfilewidget.h"

#include <QAction>
#include <QApplication>
#include <QObject>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// Long enough for any evaluator to start, short enough to end a hung test soon.
constexpr int hangMs = 30000;

// A shown window, with one file opened before its tab's expression row is looked up.
struct ShownWindow {
    MainWindow window;

    explicit ShownWindow(const QString& path)
    {
        window.show();
        window.openFile(path);
    }
};

struct ApplyWindow : ShownWindow, ExpressionRow {
    SEGYFileWidget* tab = nullptr;

    explicit ApplyWindow(const QString& path)
        : ShownWindow(path)
        , ExpressionRow(window.findChild<SEGYFileWidget*>())
        , tab(window.findChild<SEGYFileWidget*>())
    {
        // The trace-header page, where the expression row is.
        tab->findChild<QTabWidget*>(QStringLiteral("tabWidget_2"))->setCurrentIndex(3);
        QApplication::setActiveWindow(&window);
    }

    QAction* action(const char* name) const { return window.findChild<QAction*>(QLatin1String(name)); }

    // Clicks Apply and returns once the Apply has ended; an Apply still running after the hang
    // limit is cancelled so that a failing test ends.
    void applyGuarded()
    {
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, tab, [this] { tab->cancelExpressionApply(); });
        hang.start(hangMs);
        apply->click();
    }
};

// Asks the window system to activate the window, as a click on it would, and waits until it is
// active: on a desktop the window manager answers later.
[[nodiscard]] inline bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
