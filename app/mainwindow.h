#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QString>

class MainWindowForm;
class SEGYFileWidget;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QIODevice;
class QProgressBar;
class QToolButton;

// The program's window: one file tab per open SEG-Y file, a drop area while none is open,
// a Tabs menu kept in step with the tabs, load progress in the status bar, and Save and
// the exports forwarded to the current tab.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

public slots:
    // Opens the file in a new tab; a path at which nothing exists is ignored.
    void openFile(QString filePath);
    // The same for an opened device, which is released with its tab.
    void openFileFromBytes(QIODevice* file, QString fileName = QString());

private slots:
    void on_action_Open_triggered();
    void on_openButton_clicked();
    void on_action_Exit_triggered();
    void on_action_About_triggered();
    void onTabCloseRequested(int idx);
    void on_actionClose_tab_triggered();
    void onLoadProgress(int p);
    void tabToggleActionToggled(int idx = -1);
    void tabToggleRequested();
    void onTabMoved(int from, int to);
    void onEditingCompleted();
    void on_actionText_header_triggered();
    void on_actionBinary_header_triggered();
    void on_actionTrace_headers_triggered();
    void on_actionSave_triggered();
    void onUpdateFound(QString version, qlonglong timestamp, QString downloadUrl);
    // The export menu under the Export button, on a click on the button itself.
    void showExportMenu();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    [[nodiscard]] SEGYFileWidget* currentFileWidget() const;
    // The tab that holds or is loading the file at `path`, or null.
    [[nodiscard]] SEGYFileWidget* tabHoldingFile(const QString& path) const;
    // Asks what to do with the unsaved edits of the tab at `index`: true when it may close
    // (nothing to lose, saved, or discarded), false when the user cancelled or the save failed.
    bool mayCloseTab(int index);
    // The same for every tab, one question per modified tab; false as soon as one must stay.
    bool mayCloseAllTabs();
    // Leaving stops every expression still being applied, writing nothing, before the questions
    // about unsaved edits: those edits are then exactly what the user last saw.
    void cancelExpressionApplies();
    void updateTabActions();
    SEGYFileWidget* createFileWidget();
    void addFileTab(SEGYFileWidget* tab, const QString& fileName);
    void updateUi();

    MainWindowForm* ui = nullptr;
    QProgressBar* progressBar = nullptr;
    QToolButton* exportButton = nullptr;
};

#endif // MAINWINDOW_H
