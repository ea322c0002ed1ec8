/*
 * Hosts one tab per open SEG-Y file, with a Tabs menu entry for each tab. openFile refuses a
 * second tab for a file already open, creates a tab, loads into it and only then adds it, even
 * when the load failed. Menu entries are paired with tabs by position, so adding, closing and
 * moving a tab each update the entry list in the same way. Closing a tab or the window first
 * cancels running expression applies and asks about unsaved edits, and the Save and export actions
 * follow the state of the current tab.
 */
#include "mainwindow.h"

#include "forms/mainwindowform.h"
#include "programinfo.h"
#include "segyfilewidget.h"
#include "settingsstore.h"
#include "theme.h"
#include "updatecheck.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    ui = new MainWindowForm;
    // The form must be built before anything below reads its widgets.
    ui->setupUi(this);

    exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    // The export button takes the toolbar's text-beside-icon style so it matches the actions
    // there.
    exportButton->setToolButtonStyle(ui->toolBar->toolButtonStyle());
    exportButton->setText(tr("Export"));
    exportButton->setIcon(QIcon(QStringLiteral(":/uicons/48/Color/export.svg.png")));
    // With no tab yet this disables the export button and the three export actions.
    updateTabActions();

    // Shared by the tool button and File > Export; the window owns it so it goes with the window.
    auto* exportMenu = new QMenu(this);
    exportMenu->addAction(ui->actionText_header);
    exportMenu->addAction(ui->actionBinary_header);
    exportMenu->addAction(ui->actionTrace_headers);
    exportButton->setMenu(exportMenu);
    ui->toolBar->addWidget(exportButton);
    // A plain click opens the menu too, not only the button's arrow.
    connect(exportButton, &QToolButton::clicked, this, &MainWindow::showExportMenu);
    // File > Export gets the same menu as a submenu.
    ui->action_Export->setMenu(exportMenu);

    // Hidden until the first tab is added; updateUi then shows either the tabs or the drop area.
    ui->tabWidget->hide();
    // Close tab is in no menu, so its Ctrl+W shortcut only works once the window holds the action.
    addAction(ui->actionClose_tab);
    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, &MainWindow::onTabCloseRequested);
    // currentChanged passes the new index, which becomes the checked Tabs menu entry.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &MainWindow::tabToggleActionToggled);
    // Entries are paired with tabs by position, so a tab dragged elsewhere takes its entry along.
    connect(ui->tabWidget->tabBar(), &QTabBar::tabMoved, this, &MainWindow::onTabMoved);

    const int theme = SettingsStore::theme();
    // Created without a parent; adding it to the toolbar reparents it.
    auto* logoLabel = new QLabel;
    logoLabel->setOpenExternalLinks(true);
    // The logo links to the program's web site and is picked from the dark or light image to suit
    // the theme.
    logoLabel->setText(QStringLiteral("<a href=\"%1\"><img src=\":/imgs/%2\"></a>")
                           .arg(QString::fromLatin1(ProgramInfo::webSite),
                                theme == Theme::dark ? QStringLiteral("logo-inline_dark.png") : QStringLiteral("logo-inline_light.png")));
    // An expanding spacer pushes the logo to the right end of the toolbar.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer->setVisible(true);
    ui->toolBar->addWidget(spacer);
    ui->toolBar->addWidget(logoLabel);

    progressBar = new QProgressBar(this);
    progressBar->setMaximumWidth(120);
    ui->statusbar->addPermanentWidget(progressBar, 0);
    // Shown only while a load reports progress.
    progressBar->hide();

    // Only the drag-and-drop labels remain in the drop area.
    ui->openButton->hide();

    // A child of the window, so a check that never gets its answer is released with the window.
    auto* updateCheck = new UpdateCheck(this);
    // The check deletes itself once its task finishes.
    connect(updateCheck, &UpdateCheck::taskFinished, updateCheck, &QObject::deleteLater);
    connect(updateCheck, &UpdateCheck::updateFound, this, &MainWindow::onUpdateFound);
    updateCheck->checkUpdates();
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::openFile(QString filePath)
{
    // Paths that do not exist are ignored without a message; a dropped non-local URL, for example,
    // gives an empty path and stops here.
    if (!QFileInfo::exists(filePath))
        return;
    // A second reader of the same file would hold its own copy of the headers, and a save from
    // either tab would write its stale records over the other's edits.
    if (SEGYFileWidget* open = tabHoldingFile(filePath)) {
        // A tab still loading is shown once its load ends.
        if (ui->tabWidget->indexOf(open) >= 0)
            ui->tabWidget->setCurrentWidget(open);
        return;
    }
    // The tab is loaded before it is added, so the status message below can report whether the
    // load worked; a failed tab is still added.
    SEGYFileWidget* tab = createFileWidget();
    tab->openFile(filePath);
    addFileTab(tab, QFileInfo(filePath).fileName());
}

// Opens data already held by a device; there is no path, so no check for a tab already holding it.
void MainWindow::openFileFromBytes(QIODevice* file, QString fileName)
{
    if (!file)
        return;
    SEGYFileWidget* tab = createFileWidget();
    // The device's lifetime is tied to the tab: it is deleted after the tab is destroyed.
    connect(tab, &QObject::destroyed, file, &QObject::deleteLater);
    tab->openFile(file, fileName);
    addFileTab(tab, fileName);
}

SEGYFileWidget* MainWindow::createFileWidget()
{
    // The window is the tab's parent until addTab reparents it, which is what lets tabHoldingFile
    // find tabs still loading.
    auto* tab = new SEGYFileWidget(this);
    connect(tab, &AbstractFileWidget::loadProgress, this, &MainWindow::onLoadProgress);
    // A finished edit in a tab updates whether Save is enabled.
    connect(tab, &SEGYFileWidget::editingCompleted, this, &MainWindow::onEditingCompleted);
    return tab;
}

void MainWindow::addFileTab(SEGYFileWidget* tab, const QString& fileName)
{
    // addTab appends, so the new tab and the Tabs menu entry added below sit at the same position.
    ui->tabWidget->addTab(tab, tab->windowIcon(), fileName);
    ui->tabWidget->setCurrentWidget(tab);
    // -1 makes the current tab the checked entry.
    tabToggleActionToggled(-1);

    // Appended at the end, matching the tab's position; every other method relies on entry index
    // equalling tab index.
    QAction* entry = ui->menu_Tabs->addAction(fileName);
    entry->setCheckable(true);
    entry->setChecked(true);
    connect(entry, &QAction::triggered, this, &MainWindow::tabToggleRequested);

    // The message stays for 2000 ms.
    ui->statusbar->showMessage(tab->isLoaded() ? tr("File %1 loaded.").arg(fileName)
                                               : tr("File %1 could not be loaded.").arg(fileName),
                               2000);
    // Shows the tab widget in place of the drop area.
    updateUi();
}

void MainWindow::showExportMenu()
{
    // Below the button, as its own arrow would open it.
    exportButton->menu()->exec(exportButton->mapToGlobal(QPoint(0, exportButton->height())));
}

void MainWindow::on_action_Open_triggered()
{
    // A cancelled dialog returns an empty list, and the loop does nothing.
    const QStringList paths = QFileDialog::getOpenFileNames(this, tr("Open"), QString(),
                                                            QStringLiteral("SEG-Y files (*.seg *.sgy *.segy)"));
    for (const QString& path : paths) {
        openFile(path);
        // Lets each new tab paint before the next file loads.
        QCoreApplication::processEvents();
    }
}

void MainWindow::on_openButton_clicked()
{
    on_action_Open_triggered();
}

void MainWindow::on_action_Exit_triggered()
{
    // No tab is left applying an expression while the questions about unsaved changes are asked.
    cancelExpressionApplies();
    if (mayCloseAllTabs())
        QCoreApplication::exit(0);
}

void MainWindow::on_action_About_triggered()
{
    // Shows the program's title and version.
    QMessageBox::information(this, tr("About"),
                             tr("%1\r\n\r\nVersion: %2").arg(QString::fromLatin1(ProgramInfo::title),
                                                             QString::fromLatin1(ProgramInfo::version)),
                             QMessageBox::Ok, QMessageBox::NoButton);
}

void MainWindow::onTabCloseRequested(int idx)
{
    // The Apply runs from inside the tab's own slot, which must come back to a living tab.
    const auto* applying = qobject_cast<SEGYFileWidget*>(ui->tabWidget->widget(idx));
    if (applying && applying->isApplyingExpression())
        return;
    // May ask about unsaved edits and save them; a cancel or a failed save keeps the tab.
    if (!mayCloseTab(idx))
        return;
    // The widget is taken before removeTab, which shifts the indexes of the tabs after it.
    QWidget* tab = ui->tabWidget->widget(idx);
    ui->tabWidget->removeTab(idx);
    const QList<QAction*> entries = ui->menu_Tabs->actions();
    // The entry at the same index belongs to this tab; out of range means there is none to remove.
    QAction* entry = idx >= 0 && idx < entries.size() ? entries.at(idx) : nullptr;
    if (entry)
        ui->menu_Tabs->removeAction(entry);
    // Rechecks the entry for whatever tab is now current.
    tabToggleActionToggled(-1);
    updateUi();
    // Closing releases the tab's file and records now rather than at exit. Deferred, since the
    // request may come from inside the tab's own call stack.
    if (entry)
        entry->deleteLater();
    if (tab)
        tab->deleteLater();
}

void MainWindow::on_actionClose_tab_triggered()
{
    // With no tab, currentIndex would be -1.
    if (ui->tabWidget->count() > 0)
        onTabCloseRequested(ui->tabWidget->currentIndex());
}

void MainWindow::onLoadProgress(int p)
{
    // 0 or below shows the bar, 100 or above hides it, values between only move it: 0, 50, 100
    // shows it, fills it halfway, then hides it.
    if (p <= 0)
        progressBar->show();
    else if (p >= 100)
        progressBar->hide();
    progressBar->setValue(p);
    // Lets the bar repaint while the load blocks the event loop.
    QCoreApplication::processEvents();
}

void MainWindow::tabToggleActionToggled(int idx)
{
    // Unchecks every entry, then checks only the one whose position matches the current tab.
    const QList<QAction*> entries = ui->menu_Tabs->actions();
    for (QAction* entry : entries)
        entry->setChecked(false);
    if (idx < 0)
        idx = ui->tabWidget->currentIndex();
    if (idx >= 0 && idx < entries.size())
        entries.at(idx)->setChecked(true);
    // With no tab left there is nothing to save.
    const SEGYFileWidget* tab = currentFileWidget();
    // Save is enabled only when the current tab holds unsaved changes.
    ui->actionSave->setEnabled(tab && tab->isModified());
    updateTabActions();
}

void MainWindow::tabToggleRequested()
{
    // The entry that was triggered; its position in the menu is the index of its tab.
    if (auto* entry = qobject_cast<QAction*>(sender())) {
        entry->setChecked(true);
        ui->tabWidget->setCurrentIndex(ui->menu_Tabs->actions().indexOf(entry));
    }
    tabToggleActionToggled(-1);
}

void MainWindow::onTabMoved(int from, int to)
{
    QList<QAction*> entries = ui->menu_Tabs->actions();
    if (from < 0 || from >= entries.size() || to < 0 || to >= entries.size() || from == to)
        return;
    // takeAt removes the moved entry from the local list, so `to` indexes the remaining entries:
    // with A B C, moving 0 to 2 leaves B C and appends A (B C A); moving 2 to 0 leaves A B and
    // inserts C before A (C A B).
    QAction* moved = entries.takeAt(from);
    ui->menu_Tabs->removeAction(moved);
    if (to < entries.size())
        ui->menu_Tabs->insertAction(entries.at(to), moved);
    else
        ui->menu_Tabs->addAction(moved);
    tabToggleActionToggled(-1);
}

void MainWindow::onEditingCompleted()
{
    // Only the current tab's state sets Save, whichever tab reported the edit.
    if (SEGYFileWidget* tab = currentFileWidget())
        ui->actionSave->setEnabled(tab->isModified());
}

void MainWindow::on_actionText_header_triggered()
{
    if (SEGYFileWidget* tab = currentFileWidget())
        tab->exportTextHeader();
}

void MainWindow::on_actionBinary_header_triggered()
{
    if (SEGYFileWidget* tab = currentFileWidget())
        tab->exportBinaryHeader();
}

void MainWindow::on_actionTrace_headers_triggered()
{
    if (SEGYFileWidget* tab = currentFileWidget())
        tab->exportTraceHeaders();
}

void MainWindow::on_actionSave_triggered()
{
    SEGYFileWidget* tab = currentFileWidget();
    // An Apply under way may still write its values.
    if (tab && !tab->isApplyingExpression()) {
        tab->saveChanges();
        // A save that fails leaves the tab modified, so Save stays enabled.
        ui->actionSave->setEnabled(tab->isModified());
    }
}

void MainWindow::onUpdateFound(QString version, qlonglong timestamp, QString downloadUrl)
{
    // The release time is not used.
    Q_UNUSED(timestamp)
    const QString text = tr("A new version of the software is available (%1). Would you like to donwload it now?").arg(version);
    // Yes opens the download address with the desktop's URL handler.
    if (QMessageBox::question(this, tr("Update"), text, QMessageBox::Yes, QMessageBox::No) == QMessageBox::Yes)
        QDesktopServices::openUrl(QUrl(downloadUrl));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags that carry no URLs are refused.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Each dropped URL is opened; URLs that are not local files turn into empty paths, which
    // openFile ignores.
    for (const QUrl& url : urls)
        openFile(url.toLocalFile());
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Same steps as Exit, but the close is refused instead of the event loop being left running.
    cancelExpressionApplies();
    if (mayCloseAllTabs())
        event->accept();
    else
        event->ignore();
}

SEGYFileWidget* MainWindow::currentFileWidget() const
{
    // Null when no tab is open.
    return qobject_cast<SEGYFileWidget*>(ui->tabWidget->currentWidget());
}

SEGYFileWidget* MainWindow::tabHoldingFile(const QString& path) const
{
    // Tabs already in the tab widget are checked first, then those still loading.
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        auto* tab = qobject_cast<SEGYFileWidget*>(ui->tabWidget->widget(i));
        if (tab && tab->holdsFile(path))
            return tab;
    }
    // A tab stays the window's own child until its load ends and the tab widget takes it.
    const auto loading = findChildren<SEGYFileWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (SEGYFileWidget* tab : loading) {
        if (tab->holdsFile(path))
            return tab;
    }
    return nullptr;
}

bool MainWindow::mayCloseTab(int index)
{
    auto* tab = qobject_cast<SEGYFileWidget*>(ui->tabWidget->widget(index));
    // Unmodified tabs, and anything not a file tab, close without a question.
    if (!tab || !tab->isModified())
        return true;
    // The question is about the tab in view.
    ui->tabWidget->setCurrentIndex(index);
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, tr("Unsaved changes"),
        tr("%1 has changes that are not saved. Save them before closing?").arg(ui->tabWidget->tabText(index)),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    switch (answer) {
    case QMessageBox::Save: {
        // A failed save shows its own warning and keeps the tab and its edits.
        const bool saved = tab->saveChanges();
        ui->actionSave->setEnabled(tab->isModified());
        return saved;
    }
    case QMessageBox::Discard:
        return true;
    // Cancel, or closing the box, keeps the tab open.
    default:
        return false;
    }
}

void MainWindow::cancelExpressionApplies()
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (auto* tab = qobject_cast<SEGYFileWidget*>(ui->tabWidget->widget(i)))
            tab->cancelExpressionApply();
    }
}

bool MainWindow::mayCloseAllTabs()
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        // Stops at the first refusal; tabs before it that were saved stay saved but remain open.
        if (!mayCloseTab(i))
            return false;
    }
    return true;
}

void MainWindow::updateTabActions()
{
    // A tab whose load failed has no headers to export.
    const SEGYFileWidget* tab = currentFileWidget();
    const bool canExport = tab && tab->isLoaded();
    exportButton->setEnabled(canExport);
    // The three header exports follow the export button.
    for (QAction* action : {ui->actionText_header, ui->actionBinary_header, ui->actionTrace_headers})
        action->setEnabled(canExport);
}

void MainWindow::updateUi()
{
    const bool hasTabs = ui->tabWidget->count() > 0;
    ui->tabWidget->setVisible(hasTabs);
    ui->dropWidget->setVisible(!hasTabs);
    updateTabActions();
    // With auto-hide the tab bar disappears while only one tab is open.
    ui->tabWidget->setTabBarAutoHide(true);
}
