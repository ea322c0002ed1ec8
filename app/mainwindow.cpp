#include "mainwindow.h"

#include "forms/mainwindowform.h"
#include "programinfo.h"
#include "segyfilewidget.h"
#include "settingsstore.h"
#include "theme.h"
#include "updatecheck.h"

#include <QAction>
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
    ui->setupUi(this);

    exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setToolButtonStyle(ui->toolBar->toolButtonStyle());
    exportButton->setText(tr("Export"));
    exportButton->setIcon(QIcon(QStringLiteral(":/uicons/48/Color/export.svg.png")));
    exportButton->setEnabled(false);

    // Shared by the tool button and File > Export; the window owns it so it goes with the window.
    auto* exportMenu = new QMenu(this);
    exportMenu->addAction(ui->actionText_header);
    exportMenu->addAction(ui->actionBinary_header);
    exportMenu->addAction(ui->actionTrace_headers);
    exportButton->setMenu(exportMenu);
    ui->toolBar->addWidget(exportButton);
    connect(exportButton, &QToolButton::clicked, exportMenu, [this, exportMenu] {
        exportMenu->exec(exportButton->mapToGlobal(QPoint(0, exportButton->height())));
    });
    ui->action_Export->setMenu(exportMenu);

    ui->tabWidget->hide();
    addAction(ui->actionClose_tab);
    connect(ui->tabWidget, &QTabWidget::tabCloseRequested, this, &MainWindow::onTabCloseRequested);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &MainWindow::tabToggleActionToggled);
    // Entries are paired with tabs by position, so a tab dragged elsewhere takes its entry along.
    connect(ui->tabWidget->tabBar(), &QTabBar::tabMoved, this, &MainWindow::onTabMoved);

    const int theme = SettingsStore::theme();
    auto* logoLabel = new QLabel;
    logoLabel->setOpenExternalLinks(true);
    logoLabel->setText(QStringLiteral("<a href=\"%1\"><img src=\":/imgs/%2\"></a>")
                           .arg(QString::fromLatin1(ProgramInfo::webSite),
                                theme == Theme::dark ? QStringLiteral("logo-inline_dark.png") : QStringLiteral("logo-inline_light.png")));
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer->setVisible(true);
    ui->toolBar->addWidget(spacer);
    ui->toolBar->addWidget(logoLabel);

    progressBar = new QProgressBar(this);
    progressBar->setMaximumWidth(120);
    ui->statusbar->addPermanentWidget(progressBar, 0);
    progressBar->hide();

    ui->openButton->hide();

    // A child of the window, so a check that never gets its answer is released with the window.
    auto* updateCheck = new UpdateCheck(this);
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
    if (!QFileInfo::exists(filePath))
        return;
    SEGYFileWidget* tab = createFileWidget();
    tab->openFile(filePath);
    addFileTab(tab, QFileInfo(filePath).fileName());
}

void MainWindow::openFileFromBytes(QIODevice* file, QString fileName)
{
    if (!file)
        return;
    SEGYFileWidget* tab = createFileWidget();
    connect(tab, &QObject::destroyed, file, &QObject::deleteLater);
    tab->openFile(file, fileName);
    addFileTab(tab, fileName);
}

SEGYFileWidget* MainWindow::createFileWidget()
{
    auto* tab = new SEGYFileWidget(this);
    connect(tab, &AbstractFileWidget::loadProgress, this, &MainWindow::onLoadProgress);
    connect(tab, &SEGYFileWidget::editingCompleted, this, &MainWindow::onEditingCompleted);
    return tab;
}

void MainWindow::addFileTab(SEGYFileWidget* tab, const QString& fileName)
{
    ui->tabWidget->addTab(tab, tab->windowIcon(), fileName);
    ui->tabWidget->setCurrentWidget(tab);
    tabToggleActionToggled(-1);

    QAction* entry = ui->menu_Tabs->addAction(fileName);
    entry->setCheckable(true);
    entry->setChecked(true);
    connect(entry, &QAction::triggered, this, &MainWindow::tabToggleRequested);

    ui->statusbar->showMessage(tr("File %1 loaded.").arg(fileName), 2000);
    updateUi();
}

void MainWindow::on_action_Open_triggered()
{
    const QStringList paths = QFileDialog::getOpenFileNames(this, tr("Open"), QString(),
                                                            QStringLiteral("SEG-Y files (*.seg *.sgy *.segy)"));
    for (const QString& path : paths) {
        openFile(path);
        QCoreApplication::processEvents();
    }
}

void MainWindow::on_openButton_clicked()
{
    on_action_Open_triggered();
}

void MainWindow::on_action_Exit_triggered()
{
    QCoreApplication::exit(0);
}

void MainWindow::on_action_About_triggered()
{
    QMessageBox::information(this, tr("About"),
                             tr("%1\r\n\r\nVersion: %2").arg(QString::fromLatin1(ProgramInfo::title),
                                                             QString::fromLatin1(ProgramInfo::version)),
                             QMessageBox::Ok, QMessageBox::NoButton);
}

void MainWindow::onTabCloseRequested(int idx)
{
    QWidget* tab = ui->tabWidget->widget(idx);
    ui->tabWidget->removeTab(idx);
    const QList<QAction*> entries = ui->menu_Tabs->actions();
    QAction* entry = idx >= 0 && idx < entries.size() ? entries.at(idx) : nullptr;
    if (entry)
        ui->menu_Tabs->removeAction(entry);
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
    if (ui->tabWidget->count() > 0)
        onTabCloseRequested(ui->tabWidget->currentIndex());
}

void MainWindow::onLoadProgress(int p)
{
    if (p <= 0)
        progressBar->show();
    else if (p >= 100)
        progressBar->hide();
    progressBar->setValue(p);
    QCoreApplication::processEvents();
}

void MainWindow::tabToggleActionToggled(int idx)
{
    const QList<QAction*> entries = ui->menu_Tabs->actions();
    for (QAction* entry : entries)
        entry->setChecked(false);
    if (idx < 0)
        idx = ui->tabWidget->currentIndex();
    if (idx >= 0 && idx < entries.size())
        entries.at(idx)->setChecked(true);
    if (SEGYFileWidget* tab = currentFileWidget())
        ui->actionSave->setEnabled(tab->isModified());
}

void MainWindow::tabToggleRequested()
{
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
    if (SEGYFileWidget* tab = currentFileWidget())
        tab->saveChanges();
}

void MainWindow::onUpdateFound(QString version, qlonglong timestamp, QString downloadUrl)
{
    Q_UNUSED(timestamp)
    const QString text = tr("A new version of the software is available (%1). Would you like to donwload it now?").arg(version);
    if (QMessageBox::question(this, tr("Update"), text, QMessageBox::Yes, QMessageBox::No) == QMessageBox::Yes)
        QDesktopServices::openUrl(QUrl(downloadUrl));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl& url : urls)
        openFile(url.toLocalFile());
    event->accept();
}

SEGYFileWidget* MainWindow::currentFileWidget() const
{
    return qobject_cast<SEGYFileWidget*>(ui->tabWidget->currentWidget());
}

void MainWindow::updateUi()
{
    const bool hasTabs = ui->tabWidget->count() > 0;
    ui->tabWidget->setVisible(hasTabs);
    ui->dropWidget->setVisible(!hasTabs);
    exportButton->setEnabled(hasTabs);
    ui->tabWidget->setTabBarAutoHide(true);
}
