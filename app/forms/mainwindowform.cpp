/*
 * Builds the main window's actions, central area, menu bar, status bar and toolbar, all parented
 * to the window so the window owns them. The central widget stacks a tab widget for open files
 * above a drop area with a prompt; which of the two is visible is left to the window. Texts are
 * set apart in retranslateUi, which setupUi calls before connecting the window's
 * on_<objectName>_<signal> slots by name, so every object name set here is also the key that links
 * a widget to its slot.
 */
#include "mainwindowform.h"

#include "programinfo.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each action gets the window as parent and an object name, so the window owns it and
// connectSlotsByName can find it; its text comes later from retranslateUi.
QAction* createAction(QMainWindow* window, const char* objectName, const QIcon& icon)
{
    auto* action = new QAction(window);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setIcon(icon);
    return action;
}

// A free function, since the form is no QObject; the "MainWindow" context keeps its strings in the
// same translation group as the window.
QString tr(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

void MainWindowForm::setupUi(QMainWindow* window)
{
    // A name the caller already gave the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(991, 612);
    window->setAcceptDrops(true);
    window->setWindowIcon(QIcon(QStringLiteral(":/uicons/48/Color/sbp.png")));

    // Exit and Close tab share one icon, as do the binary and trace header exports.
    const QIcon closeIcon(QStringLiteral(":/uicons/48/Color/close_window.svg.png"));
    const QIcon csvIcon(QStringLiteral(":/uicons/48/Color/export_csv.svg.png"));
    action_Open = createAction(window, "action_Open", QIcon(QStringLiteral(":/uicons/48/Color/opened_folder.svg.png")));
    action_Exit = createAction(window, "action_Exit", closeIcon);
    action_About = createAction(window, "action_About", QIcon(QStringLiteral(":/uicons/48/Color/about.svg.png")));
    actionClose_tab = createAction(window, "actionClose_tab", closeIcon);
    actionText_header = createAction(window, "actionText_header", QIcon(QStringLiteral(":/uicons/48/Color/open_document.svg.png")));
    actionBinary_header = createAction(window, "actionBinary_header", csvIcon);
    actionTrace_headers = createAction(window, "actionTrace_headers", csvIcon);
    action_Export = createAction(window, "action_Export", QIcon(QStringLiteral(":/uicons/48/Color/export.svg.png")));
    actionSave = createAction(window, "actionSave", QIcon(QStringLiteral(":/uicons/48/Color/save.svg.png")));
    // Save starts disabled; the window enables it only while the current tab has unsaved changes.
    actionSave->setEnabled(false);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    verticalLayout = new QVBoxLayout(centralwidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    // No spacing between the tab widget and the drop area, and only a 5-pixel margin at the
    // bottom.
    verticalLayout->setContentsMargins(0, 0, 0, 5);

    tabWidget = new QTabWidget(centralwidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setAutoFillBackground(false);
    tabWidget->setElideMode(Qt::ElideMiddle);
    tabWidget->setDocumentMode(true);
    // Closable tabs show a close button that emits tabCloseRequested, which the window handles and
    // which may ask about unsaved changes.
    tabWidget->setTabsClosable(true);
    tabWidget->setMovable(true);
    // The tab widget and the drop area share one vertical layout; the window shows one of them at
    // a time, depending on whether any tab is open.
    verticalLayout->addWidget(tabWidget);

    dropWidget = new QFrame(centralwidget);
    dropWidget->setObjectName(QStringLiteral("dropWidget"));
    // Drops here are not taken by this frame itself; the window also accepts drops and opens the
    // dropped files.
    dropWidget->setAcceptDrops(true);
    dropWidget->setFrameShape(QFrame::NoFrame);
    dropWidget->setFrameShadow(QFrame::Plain);
    dropWidget->setLineWidth(0);
    gridLayout = new QGridLayout(dropWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Expanding spacers in rows 0 and 4 keep the button and the two labels in rows 1 to 3 centred
    // vertically.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer, 0, 0, 1, 1);
    openButton = new QToolButton(dropWidget);
    openButton->setObjectName(QStringLiteral("openButton"));
    // The button reuses the Open action's icon at 48 by 48 pixels, with its text below it.
    openButton->setIcon(action_Open->icon());
    openButton->setIconSize(QSize(48, 48));
    openButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    gridLayout->addWidget(openButton, 1, 0, 1, 1);
    openLabel = new QLabel(dropWidget);
    openLabel->setObjectName(QStringLiteral("openLabel"));
    openLabel->setPixmap(QPixmap(QStringLiteral(":/uicons/48/Color/drag_and_drop.svg.png")));
    openLabel->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(openLabel, 2, 0, 1, 1);
    dragDropLabel = new QLabel(dropWidget);
    dragDropLabel->setObjectName(QStringLiteral("dragDropLabel"));
    dragDropLabel->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(dragDropLabel, 3, 0, 1, 1);
    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_2, 4, 0, 1, 1);
    verticalLayout->addWidget(dropWidget);
    window->setCentralWidget(centralwidget);

    menubar = new QMenuBar(window);
    menubar->setObjectName(QStringLiteral("menubar"));
    // The menu bar's geometry is taken over by the window once setMenuBar installs it.
    menubar->setGeometry(QRect(0, 0, 991, 20));
    menu_File = new QMenu(menubar);
    menu_File->setObjectName(QStringLiteral("menu_File"));
    menu = new QMenu(menubar);
    menu->setObjectName(QStringLiteral("menu"));
    menu_Tabs = new QMenu(menubar);
    menu_Tabs->setObjectName(QStringLiteral("menu_Tabs"));
    window->setMenuBar(menubar);

    statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);

    toolBar = new QToolBar(window);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    // The menus are created as File, "?", Tabs but placed in the bar as File, Tabs, "?"; the Tabs
    // menu stays empty here and the window adds an entry for each open file.
    menubar->addAction(menu_File->menuAction());
    menubar->addAction(menu_Tabs->menuAction());
    menubar->addAction(menu->menuAction());
    menu_File->addAction(action_Open);
    menu_File->addAction(actionSave);
    menu_File->addSeparator();
    menu_File->addAction(action_Export);
    menu_File->addSeparator();
    menu_File->addAction(action_Exit);
    menu->addAction(action_About);
    // The toolbar holds only Open and Save here; the window appends its export button, a spacer
    // and a logo.
    toolBar->addAction(action_Open);
    toolBar->addAction(actionSave);

    // Texts are set before the slots are connected, so the window sees a complete form.
    retranslateUi(window);
    // Matches the window's on_<objectName>_<signal> slots against the object names given above, so
    // renaming a widget or action silently disconnects its slot.
    QMetaObject::connectSlotsByName(window);
}

void MainWindowForm::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(tr(ProgramInfo::title));
    action_Open->setText(tr("&Open"));
    action_Exit->setText(tr("&Exit"));
    action_About->setText(tr("&About"));
    actionClose_tab->setText(tr("Close tab"));
    // The shortcut is passed through tr so a translation can change it; Close tab sits in no menu,
    // so the window must add the action to itself for Ctrl+W to work.
    actionClose_tab->setShortcut(QKeySequence(tr("Ctrl+W")));
    // The three header exports are put in no menu here; the window gathers them into its export
    // menu.
    actionText_header->setText(tr("Text header"));
    actionBinary_header->setText(tr("Binary header"));
    actionTrace_headers->setText(tr("Trace headers"));
    action_Export->setText(tr("&Export"));
    actionSave->setText(tr("Save"));
    openButton->setText(tr("Click here to open a file"));
    dragDropLabel->setText(tr("Drag & drop files here"));
    menu_File->setTitle(tr("&File"));
    menu_Tabs->setTitle(tr("&Tabs"));
    // The "?" menu holds only About.
    menu->setTitle(tr("&?"));
    toolBar->setWindowTitle(tr("toolBar"));
}
