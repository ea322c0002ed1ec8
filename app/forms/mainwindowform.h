#ifndef MAINWINDOWFORM_H
#define MAINWINDOWFORM_H

class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QSpacerItem;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The main window's widgets, menus and actions, built on the window by setupUi.
// Everything it creates is owned by the window; the form only keeps pointers.
class MainWindowForm
{
public:
    QAction* action_Open = nullptr;
    QAction* action_Exit = nullptr;
    QAction* action_About = nullptr;
    QAction* actionClose_tab = nullptr;
    QAction* actionText_header = nullptr;
    QAction* actionBinary_header = nullptr;
    QAction* actionTrace_headers = nullptr;
    QAction* action_Export = nullptr;
    QAction* actionSave = nullptr;
    QWidget* centralwidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QTabWidget* tabWidget = nullptr;
    QFrame* dropWidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* openLabel = nullptr;
    QLabel* dragDropLabel = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QSpacerItem* verticalSpacer_2 = nullptr;
    QToolButton* openButton = nullptr;
    QMenuBar* menubar = nullptr;
    QMenu* menu_File = nullptr;
    QMenu* menu = nullptr;
    QMenu* menu_Tabs = nullptr;
    QStatusBar* statusbar = nullptr;
    QToolBar* toolBar = nullptr;

    // Builds the form on `window` and connects its on_<objectName>_<signal> slots by name.
    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};

#endif // MAINWINDOWFORM_H
