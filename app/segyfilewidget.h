#ifndef SEGYFILEWIDGET_H
#define SEGYFILEWIDGET_H

#include "abstractfilewidget.h"

#include "segyreader.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVector>

class ExpressionApplyRun;
class ExpressionColumnEdit;
class SEGYFileWidgetForm;
class SegyTraceHeaderTableModel;
class SegyTraceHeaderFilterProxyModel;
class VexilDataSeriesRenderer;
class HeaderFieldPointCache;
class QFileInfo;
class QIODevice;
class QTreeWidgetItem;

// One open SEG-Y file: summary, textual and binary header views, the
// trace-header table with its field list and plot, Save and the exports.
class SEGYFileWidget : public AbstractFileWidget
{
    Q_OBJECT

public:
    explicit SEGYFileWidget(QWidget* parent = nullptr);
    ~SEGYFileWidget() override;

    void openFile(const QString& fileName) override;
    void openFile(QIODevice* device, const QString& fileName) override;

    // Edits made since the load or the last save that wrote everything.
    [[nodiscard]] bool isModified() const;
    // Whether the last openFile loaded its file; a tab whose load failed has nothing to save or export.
    [[nodiscard]] bool isLoaded() const;
    // Whether this tab holds, or is loading, the file now at `path` as it last saw it, also when
    // reached through another path (a hard or symbolic link, `..`). A file put at the tab's path in
    // place of its own, or written to by another program since, is not held; a tab whose load
    // failed, or that was opened from a device, holds no file.
    [[nodiscard]] bool holdsFile(const QString& path) const;

    void fillTextHeader(const QString& text);
    // The textual-header view as lines of exactly 80 characters, each followed by CR LF.
    [[nodiscard]] QString textHeaderLines() const;

    // Writes the edits back into the file; true when everything was written, and the tab is then
    // no longer modified. A failure shows a warning and keeps every edit. When the file changed on
    // disk since this tab last saw it, the user is asked first; declining writes nothing, keeps
    // every edit and returns false.
    bool saveChanges();
    void exportTextHeader();
    void exportBinaryHeader();
    void exportTraceHeaders();

    // Each writer opens the device write-only and returns false when it cannot be
    // opened or the text could not be written completely.
    bool writeTextHeader(QIODevice* device);
    bool writeBinaryHeaderCsv(QIODevice* device);
    bool writeTraceHeadersCsv(QIODevice* device);

    // Whether an expression's Apply is under way. Until it returns nothing else may change the
    // tab, and the tab must not be closed.
    [[nodiscard]] bool isApplyingExpression() const;
    // Ends a running Apply at once, writing nothing; the Apply returns once control gets back to
    // its event loop. Does nothing when none runs.
    void cancelExpressionApply();

signals:
    void editingCompleted();

protected:
    bool event(QEvent* event) override;

private slots:
    void on_ebcdicRadioButton_toggled(bool checked);
    void on_textHeaderTreeWidget_itemChanged(QTreeWidgetItem* item, int column);
    void onTraceTableSelectionChanged(QModelIndex current, QModelIndex previous);
    void onEditingCompleted();
    // Says what a trace-header field holds after the table refused a value edited into it.
    void showRefusedCellValue(int field);

    void on_traceHeadersList_itemChanged(QTreeWidgetItem* item, int column);
    void on_traceHeadersList_itemSelectionChanged();
    void on_checkAllButton_clicked();
    void on_uncheckAllButton_clicked();
    void on_headerSearchLineEdit_textChanged(const QString& filter);
    void on_collapseButton_clicked();
    void on_expandButton_clicked();

    void on_plotComboBox_currentIndexChanged(int index);
    void onTableRowOrderChanged();

    void on_traceEditApplyButton_clicked();

private:
    // Enables the edit row for a valid cell and puts the cell's text into it, ready to start an
    // expression from.
    void showCellInEditRow(const QModelIndex& cell);
    // Shows why an ended column edit cannot be written; false when it can.
    bool showRefusal(const ExpressionColumnEdit& edit, int target);
    // Writes an expression's values into the source column, one edit for the window and the plot.
    void writeColumn(int target, const QVector<int>& values);

    void setupPlot(int theme);
    void updatePlot();
    void releasePlotSeries();

    void fillFieldList();
    void applyTableFont();
    void clearViews();
    void showLoadFailure(const QString& errors);
    // Fills every view from a loaded reader and enables the tab.
    void showLoadedFile(const QFileInfo& info, const QString& shownName, qint64 fileSize, int revision,
                        int byteOrder);
    void fillBinaryHeader();
    // The textual-header view's lines, each cut or padded to exactly 80 characters.
    [[nodiscard]] QStringList fixedWidthTextHeaderLines() const;
    void setShownFieldsChecked(bool checked);
    // True when the file is as this tab last saw it, or the user chose to write over the changes
    // made to it since, told which headers the save writes whole (that many edited trace headers,
    // and the textual header when edited). False, after a warning that says why, when the path
    // names another file or the loaded file at another size, which the save could not write.
    bool mayWriteOverTheFileOnDisk(int editedTraceHeaders);
    // Writes through a QSaveFile so that a failed export leaves any existing file intact.
    void exportWith(const QString& filter, bool (SEGYFileWidget::*writer)(QIODevice*));
    [[nodiscard]] QList<int> visibleSourceColumns() const;

    SEGYFileWidgetForm* ui = nullptr;
    bool modified = false;
    enum class LoadState { None, Loading, Loaded, Failed };
    LoadState loadState = LoadState::None;
    // The path the file was opened by; empty for a device.
    QString openedPath;
    TarvelSEG::SEGYReader reader;
    SegyTraceHeaderTableModel* tableModel = nullptr;
    SegyTraceHeaderFilterProxyModel* proxyModel = nullptr;
    VexilDataSeriesRenderer* renderer = nullptr;
    HeaderFieldPointCache* headerPoints = nullptr;
    // The source column the Headers plot shows, or -1 while it shows none.
    int plottedHeaderColumn = -1;
    // Set by an edited textual-header line; Save rewrites the textual header only then,
    // so an untouched header keeps its own bytes (NULs, ASCII encoding) in the file.
    bool textHeaderEdited = false;
    // The Apply under way, or null.
    ExpressionApplyRun* runningApply = nullptr;
};

#endif // SEGYFILEWIDGET_H
