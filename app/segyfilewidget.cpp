/*
 * Shows one SEG-Y file in a tab and keeps its edits. An openFile overload, taking a path or an
 * open device, clears the views, marks the tab Loading and has the reader load. Then either
 * showLoadFailure fills the summary with the reader's errors and disables the tab, or
 * showLoadedFile fills the summary, binary header and text header and marks it Loaded. The trace
 * table reads trace headers from the reader through the model and a sort/filter proxy. Edits to
 * the text header or to table cells set modified, emit editingCompleted and redraw the plot.
 */
#include "segyfilewidget.h"

#include "forms/segyfilewidgetform.h"
#include "propertiestreewidget.h"
#include "segyfieldtables.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"
#include "settingsstore.h"
#include "traceheadercelldelegate.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QIODevice>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <cstring>

using TarvelSEG::SEGYReader;
using TarvelSEG::SegyBinaryHeader;

namespace {

// The text header is split into rows of this many characters and saved back at this width.
constexpr int textHeaderLineLength = 80;

QString hexBytes(const quint8* bytes, int count)
{
    // Two lowercase hex digits per byte: the bytes 0x0A 0xFF give "0aff".
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), count).toHex());
}

// The text of one textual-header line as it is saved and exported: exactly 80 characters.
QString fixedWidthLine(const QString& text)
{
    // A 90-character line is cut to its first 80; a 5-character line gets 75 spaces added.
    return text.left(textHeaderLineLength).leftJustified(textHeaderLineLength, QLatin1Char(' '));
}

} // namespace

SEGYFileWidget::SEGYFileWidget(QWidget* parent)
    : AbstractFileWidget(parent)
    , ui(new SEGYFileWidgetForm)
    , reader(nullptr)
{
    ui->setupUi(this);
    // A new widget starts with nothing modified.
    modified = false;

    ui->expandButton->hide();

    // Connected before any load, so the reader's header progress reaches the window from the first
    // trace on.
    connect(&reader, &SEGYReader::loadHeadersProgress, this, &AbstractFileWidget::loadProgress);

    // The model reads its rows directly from the reader member.
    tableModel = new SegyTraceHeaderTableModel(this);
    tableModel->setReader(&reader);

    proxyModel = new SegyTraceHeaderFilterProxyModel(this);
    proxyModel->setSourceModel(tableModel);
    // Sorting compares the model's SortRole data rather than the displayed text.
    proxyModel->setSortRole(SegyTraceHeaderTableModel::SortRole);

    ui->tracesTableView->setModel(proxyModel);
    ui->tracesTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The header starts with an arrow on the first column although the rows are in file order.
    ui->tracesTableView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);

    // The delegate is parented to the view, which deletes it.
    auto* cellDelegate = new TraceHeaderCellDelegate(ui->tracesTableView);
    ui->tracesTableView->setItemDelegate(cellDelegate);
    // Queued: a cell editor also commits as it loses the focus, which a message box must not
    // interrupt.
    connect(cellDelegate, &TraceHeaderCellDelegate::valueRefused, this, &SEGYFileWidget::showRefusedCellValue,
            Qt::QueuedConnection);
    // Each move of the current cell refreshes the edit row and the plot.
    connect(ui->tracesTableView->selectionModel(), &QItemSelectionModel::currentChanged,
            this, &SEGYFileWidget::onTraceTableSelectionChanged);
    connect(tableModel, &SegyTraceHeaderTableModel::editingCompleted,
            this, &SEGYFileWidget::onEditingCompleted);

    // The field list depends only on the trace-header field tables, not on the file, so it is
    // filled once here.
    fillFieldList();

    // Stretch factors are relative: 100 against 600 gives the second pane six times the first's
    // share of extra space.
    ui->splitter_3->setStretchFactor(0, 100);
    ui->splitter_3->setStretchFactor(1, 600);
    ui->tracePlotSplitter->setStretchFactor(0, 600);
    ui->tracePlotSplitter->setStretchFactor(1, 100);

    applyTableFont();

    setupPlot(SettingsStore::theme());
    updatePlot();
}

void SEGYFileWidget::applyTableFont()
{
    // With the Monospace style hint, a system without a family of that name still gets a
    // fixed-pitch font.
    QFont tableFont(QStringLiteral("Monospace"), 10);
    tableFont.setStyleHint(QFont::Monospace);
    ui->summaryTreeWidget->setFont(tableFont);
    ui->binaryHeaderTreeWidget->setFont(tableFont);
    ui->textHeaderTreeWidget->setFont(tableFont);
    ui->traceHeadersList->setFont(tableFont);
    ui->tracesTableView->setFont(tableFont);
    // The model gets the same font as the views.
    tableModel->setFont(tableFont);
}

bool SEGYFileWidget::event(QEvent* event)
{
    // Under a stylesheet, a view polished while the tab had no parent (a load fills some views
    // before the window adds the tab) forgets that its font was set, and the new parent then hands
    // it its own font: set the views' font again.
    if (event->type() == QEvent::ParentChange)
        applyTableFont();
    return AbstractFileWidget::event(event);
}

SEGYFileWidget::~SEGYFileWidget()
{
    releasePlotSeries();
    delete ui;
    // The reader member goes next; its destroyed() signal makes the model drop its record pointers.
}

void SEGYFileWidget::fillFieldList()
{
    ui->traceHeadersList->clear();
    // Every field starts checked, and UserRole keeps its field index, so a row maps back to its
    // field however the list is ordered.
    for (int i = 0; i < TarvelSEG::SegyTraceHeaderFieldCount; ++i) {
        auto* item = new QTreeWidgetItem(0);
        item->setCheckState(0, Qt::Checked);
        item->setText(0, TarvelSEG::segyTraceHeaderByteRanges.at(i));
        item->setData(0, Qt::UserRole, i);
        item->setText(1, TarvelSEG::segyTraceHeaderDescriptions.at(i));
        item->setText(2, TarvelSEG::segyTraceHeaderTrMnemonics.at(i));
        ui->traceHeadersList->addTopLevelItem(item);
    }
    for (int column = 0; column < 3; ++column)
        ui->traceHeadersList->resizeColumnToContents(column);
}

bool SEGYFileWidget::isModified() const
{
    return modified;
}

bool SEGYFileWidget::isLoaded() const
{
    return loadState == LoadState::Loaded;
}

bool SEGYFileWidget::holdsFile(const QString& path) const
{
    // Only a tab that is loading or loaded, and has a path, can match. Failed or cleared tabs
    // never do, and neither does a device-opened tab, because that path never sets openedPath.
    if (openedPath.isEmpty() || (loadState != LoadState::Loading && loadState != LoadState::Loaded))
        return false;
    // The file itself rather than its name: a name may reach it through a hard link, and the same
    // name may now reach a file that took its place.
    return TarvelSEG::SegyFileIdentity::atPath(path).sameVersionAs(reader.lastSeenVersion());
}

void SEGYFileWidget::clearViews()
{
    // Resets every per-file flag, so a reused widget starts unloaded, unmodified and with no path.
    ui->summaryTreeWidget->clear();
    ui->binaryHeaderTreeWidget->clear();
    ui->textHeaderTreeWidget->clear();
    modified = false;
    textHeaderEdited = false;
    loadState = LoadState::None;
    openedPath.clear();
}

void SEGYFileWidget::openFile(const QString& fileName)
{
    clearViews();
    // A path at which nothing exists returns with loadState None and no failure shown, leaving the
    // views empty.
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    // Path and Loading are set before the checks, so holdsFile can already match this tab while
    // the load runs.
    openedPath = fileName;
    loadState = LoadState::Loading;
    // Opening a folder, FIFO or device would block or read without end: refuse it up front.
    if (!info.isFile()) {
        showLoadFailure(tr("Error trying to load the file.") + QStringLiteral("\r\n")
                        + tr("- The path is not a regular file.") + QStringLiteral("\r\n"));
        return;
    }

    if (!reader.loadFromFile(fileName, false)) {
        showLoadFailure(reader.errors());
        return;
    }

    // Revision and byte order are probed again from the path, apart from the load itself.
    showLoadedFile(info, info.fileName(), info.size(), qint8(SEGYReader::segyFileRevision(fileName)),
                   SEGYReader::detectFileByteOrder(fileName));
}

void SEGYFileWidget::openFile(QIODevice* device, const QString& fileName)
{
    clearViews();
    // Only the name's parts and its modification time are read from this QFileInfo.
    const QFileInfo info(fileName);
    loadState = LoadState::Loading;
    if (!reader.loadFromDevice(device, fileName, false)) {
        showLoadFailure(reader.errors());
        return;
    }

    // Probed after the load: the reader may own the device now, but it stays open.
    showLoadedFile(info, info.baseName(), device->size(), qint8(SEGYReader::segyRevision(device)),
                   SEGYReader::detectByteOrder(device));
}

void SEGYFileWidget::showLoadFailure(const QString& errors)
{
    PropertiesTreeWidget::PropertyList properties;
    // An empty error text leaves the summary with no rows at all.
    if (!errors.isEmpty())
        properties.append({tr("Errors"), errors});
    ui->summaryTreeWidget->setProperties(properties);
    ui->summaryTreeWidget->resizeColumnToContents(0);
    ui->summaryTreeWidget->resizeColumnToContents(1);
    loadState = LoadState::Failed;
    // Disabling the tab also disables all of its child widgets, so nothing in a failed tab can be
    // edited.
    setEnabled(false);
}

void SEGYFileWidget::showLoadedFile(const QFileInfo& info, const QString& shownName, qint64 fileSize,
                                    int revision, int byteOrder)
{
    const QLocale locale;
    QString byteOrderText;
    // A value outside the four known byte orders leaves the Endianess row empty.
    switch (byteOrder) {
    case TarvelSEG::UndefinedByteOrder: byteOrderText = tr("Undefined"); break;
    case TarvelSEG::BigEndian: byteOrderText = tr("Big endian"); break;
    case TarvelSEG::LittleEndian: byteOrderText = tr("Little endian"); break;
    case TarvelSEG::MiddleEndian: byteOrderText = tr("Middle endian"); break;
    default: break;
    }

    PropertiesTreeWidget::PropertyList properties;
    properties.append({tr("File name"), shownName});
    // IEC units with two decimals: 1536 bytes show as "1.50 KiB".
    properties.append({tr("File size"), locale.formattedDataSize(fileSize, 2, QLocale::DataSizeIecFormat)});
    properties.append({tr("Last mod."),
                       info.lastModified().toString(locale.dateTimeFormat(QLocale::ShortFormat))});
    properties.append({tr("SEG-Y ver."), QString::number(revision)});
    properties.append({tr("Endianess"), byteOrderText});
    properties.append({tr("Traces"), QString::number(reader.traceHeadersRef().size())});
    properties.append({tr("Traces header ext."), QString::number(reader.traceHeaderExtensions().size())});
    if (!reader.errors().isEmpty())
        properties.append({tr("Errors"), reader.errors()});

    ui->summaryTreeWidget->setProperties(properties);
    ui->summaryTreeWidget->resizeColumnToContents(0);
    ui->summaryTreeWidget->resizeColumnToContents(1);

    // The binary header is filled first. The first table row is then made current, which fills the
    // edit row and redraws the plot, or disables the edit frame when there are no traces. The text
    // header follows, and only then does the tab count as Loaded and become enabled.
    fillBinaryHeader();
    ui->tracesTableView->setCurrentIndex(proxyModel->index(0, 0));
    fillTextHeader(reader.textHeaderEbcdic());
    loadState = LoadState::Loaded;
    setEnabled(true);
}

void SEGYFileWidget::fillBinaryHeader()
{
    // Without a binary header, the view stays as clearViews left it.
    const SegyBinaryHeader* header = reader.binaryHeader();
    if (!header)
        return;

    PropertiesTreeWidget::PropertyList rows;
    // QT_TR_NOOP only marks a description for translation; tr() translates it here, and it
    // replaces %1. "3201-3204 - %1" becomes "3201-3204 - Job identification number".
    auto add = [&rows](const char* label, const char* description, const QString& value) {
        rows.append({QString::fromLatin1(label).arg(tr(description)), value});
    };
    auto number = [](quint64 value) { return QString::number(value); };

    add("3201-3204 - %1", QT_TR_NOOP("Job identification number"), number(header->JOB_ID));
    add("3205-3208 - %1", QT_TR_NOOP("Line number"), number(header->LINE_N));
    add("3209-3212 - %1", QT_TR_NOOP("Reel number"), number(header->REEL_N));
    add("3213-3214 - %1", QT_TR_NOOP("Number of data traces per ensemble"), number(header->TR_ENS_N));
    add("3215-3216 - %1", QT_TR_NOOP("Number of auxiliary traces per ensemble"), number(header->TR_AUX_N));
    add("3217-3218 - %1", QT_TR_NOOP("Sample interval in microseconds"), number(header->SAMP_INT));
    add("3219-3220 - %1", QT_TR_NOOP("Sample interval in microseconds of original field recording"),
        number(header->SAMP_INT_ORIG));
    add("3221-3222 - %1", QT_TR_NOOP("Number of samples"), number(header->SAMP_N));
    add("3223-3224 - %1", QT_TR_NOOP("Number of samples of original field recording"), number(header->SAMP_N_ORIG));
    add("3225-3226 - %1", QT_TR_NOOP("Data sample format code"), number(header->SAMP_FRMT));
    add("3227-3228 - %1", QT_TR_NOOP("Ensemble fold"), number(header->ENS_FOLD));
    add("3229-3230 - %1", QT_TR_NOOP("Trace sorting code"), number(header->TR_SORT));
    add("3231-3232 - %1", QT_TR_NOOP("Vertical sum code"), number(header->VERT_SUM));
    add("3233-3234 - %1", QT_TR_NOOP("Sweep frequency start"), number(header->SWP_FRQ_START));
    add("3235-3236 - %1", QT_TR_NOOP("Sweep frequency end"), number(header->SWP_FRQ_END));
    add("3237-3238 - %1", QT_TR_NOOP("Sweep length"), number(header->SWP_LEN));
    add("3239-3240 - %1", QT_TR_NOOP("Sweep type code"), number(header->SWP_TYPE));
    add("3241-3242 - %1", QT_TR_NOOP("Trace number of sweep channel"), number(header->SWP_CH));
    add("3243-3244 - %1", QT_TR_NOOP("Sweep taper length at start"), number(header->SWP_TPR_START));
    add("3245-3246 - %1", QT_TR_NOOP("Sweep taper length at end"), number(header->SWP_TPR_END));
    add("3247-3248 - %1", QT_TR_NOOP("Taper type"), number(header->TPR_TYPE));
    add("3249-3250 - %1", QT_TR_NOOP("Correlated data traces"), number(header->CORR_FLAG));
    add("3251-3252 - %1", QT_TR_NOOP("Binary gain recovered"), number(header->BIN_GAIN));
    add("3253-3254 - %1", QT_TR_NOOP("Amplitude recovery method"), number(header->AMP_RECV));
    add("3255-3256 - %1", QT_TR_NOOP("Measurement system"), number(header->MEASUR_SYS));
    add("3257-3258 - %1", QT_TR_NOOP("Impulse signal polarity"), number(header->POLARITY));
    add("3259-3260 - %1", QT_TR_NOOP("Vibratory polarity code"), number(header->POLAR_CODE));
    add("3261-3264 - %1", QT_TR_NOOP("Extended number of data traces per ensemble"), number(header->EXT_TR_N));
    add("3265-3268 - %1", QT_TR_NOOP("Extended number of aux traces per ensemble"), number(header->EXT_TR_AUX_N));
    add("3269-3272 - %1", QT_TR_NOOP("Extended number of samples"), number(header->EXT_SAMP_N));
    // The two floating-point intervals use up to six significant digits: 0.5 stays "0.5", and
    // 1234567 becomes "1.23457e+06".
    add("3273-3280 - %1", QT_TR_NOOP("Extended sample interval in microseconds"),
        QString::number(header->EXT_SAMP_INT, 'g', 6));
    add("3281-3288 - %1", QT_TR_NOOP("Extended sample interval of original field recording"),
        QString::number(header->EXT_SAMP_INT_ORIG, 'g', 6));
    add("3289-3292 - %1", QT_TR_NOOP("Ensemble number of samples in original field recording"),
        number(header->EXT_SAMP_N_ORIG));
    add("3293-3296 - %1", QT_TR_NOOP("Extended ensemble fold"), number(header->EXT_ENS_FOLD));
    add("3297-3300 - %1", QT_TR_NOOP("SEG-Y rev 2 constant"), number(header->BYTE_ORDER_CONST));
    add("3301-3500 - %1", QT_TR_NOOP("Unassigned bytes"),
        hexBytes(header->UNASSIGNED_1, int(sizeof(header->UNASSIGNED_1))));
    // Major and minor are printed as unsigned numbers joined by a dot: 2 and 1 give "2.1".
    add("3501-3502 - %1", QT_TR_NOOP("Version number"),
        QStringLiteral("%1.%2").arg(uint(header->MAJ_REV_N)).arg(uint(header->MIN_REV_N)));
    add("3503-3504 - %1", QT_TR_NOOP("Fixed length trace flag"), number(header->FIXED_LEN));
    add("3505-3506 - %1", QT_TR_NOOP("Number of extended text headers"), number(header->EXT_N_TXT_HDRS));
    add("3507-3510 - %1", QT_TR_NOOP("Max number of extended trace headers"), number(header->EXT_MAX_N_TXT_HDRS));
    add("3511-3512 - %1", QT_TR_NOOP("Time basis code"), number(header->TM_BASIS));
    add("3513-3520 - %1", QT_TR_NOOP("Number of traces in this file"), number(header->TR_STRM_N));
    add("3521-3528 - %1", QT_TR_NOOP("Byte offset of first trace"), number(header->STRM_BYTE_OFF));
    add("3529-3532 - %1",
        QT_TR_NOOP("Number of 3200-byte data trailer stanza records following the last trace"),
        number(header->TRAIL_STNZ_N));
    add("3533-3600 - %1", QT_TR_NOOP("Unassigned bytes"),
        hexBytes(header->UNASSIGNED_2, int(sizeof(header->UNASSIGNED_2))));

    ui->binaryHeaderTreeWidget->setProperties(rows);
    ui->binaryHeaderTreeWidget->resizeColumnToContents(0);
    ui->binaryHeaderTreeWidget->resizeColumnToContents(1);
}

// The header text becomes rows of 80 characters, each editable. A 3200-character header gives 40
// rows; 170 characters give rows of 80, 80 and 10.
void SEGYFileWidget::fillTextHeader(const QString& text)
{
    QTreeWidget* view = ui->textHeaderTreeWidget;
    view->clear();
    QString line;
    line.reserve(textHeaderLineLength);
    // Each item's text is set before the item joins the view, so filling emits no itemChanged and
    // does not mark the file modified.
    auto appendLine = [view, &line]() {
        auto* item = new QTreeWidgetItem(0);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setText(0, line);
        view->addTopLevelItem(item);
        line.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // NUL characters show as spaces, and they stay spaces when the header is saved.
        line.append(c.unicode() == 0 ? QLatin1Char(' ') : c);
        if ((i + 1) % textHeaderLineLength == 0)
            appendLine();
    }
    // A last partial row is kept rather than dropped.
    if (!line.isEmpty())
        appendLine();
}

QStringList SEGYFileWidget::fixedWidthTextHeaderLines() const
{
    QStringList lines;
    const QTreeWidget* view = ui->textHeaderTreeWidget;
    lines.reserve(view->topLevelItemCount());
    // Each row is padded or cut to exactly 80 characters, whatever was typed.
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        lines += fixedWidthLine(view->topLevelItem(i)->text(0));
    return lines;
}

QString SEGYFileWidget::textHeaderLines() const
{
    QString text;
    // Every line, the last included, ends in CRLF: 40 rows give 40 × 82 = 3280 characters.
    for (const QString& line : fixedWidthTextHeaderLines())
        text += line + QStringLiteral("\r\n");
    return text;
}

void SEGYFileWidget::on_ebcdicRadioButton_toggled(bool checked)
{
    // Shows the reader's stored header again, decoded as EBCDIC or ASCII, which replaces any typed
    // text.
    fillTextHeader(checked ? reader.textHeaderEbcdic() : reader.textHeaderAscii());
    // The view now shows the stored bytes again: the edits are gone, and saving this other
    // reading back as EBCDIC would rewrite the header with different bytes.
    textHeaderEdited = false;
}

void SEGYFileWidget::on_textHeaderTreeWidget_itemChanged(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column)
    const QString text = item->text(0);
    // Shortening the text here fires itemChanged once more; that second call finds 80 characters
    // and stops, so the cut happens once.
    if (text.size() > textHeaderLineLength)
        item->setText(0, text.left(textHeaderLineLength));

    modified = true;
    textHeaderEdited = true;
    emit editingCompleted();
    updatePlot();
}

void SEGYFileWidget::onTraceTableSelectionChanged(QModelIndex current, QModelIndex previous)
{
    Q_UNUSED(previous)
    showCellInEditRow(current);
    updatePlot();
}

void SEGYFileWidget::showCellInEditRow(const QModelIndex& cell)
{
    // With no current cell, the edit frame is disabled and keeps its old text.
    ui->traceEditFrame->setEnabled(cell.isValid());
    if (!cell.isValid())
        return;
    QLineEdit* field = ui->traceEditExpressionLineEdit;
    // Only setText: the field then counts as unedited, so that leaving it applies nothing.
    const QModelIndex source = proxyModel->mapToSource(cell);
    // The proxy's index is mapped to the source model, because sorting and filtering change row
    // numbers.
    field->setText(source.isValid() ? tableModel->data(source, Qt::DisplayRole).toString() : QString());
    field->selectAll();
}

// Called by the table model once a cell edit has been written.
void SEGYFileWidget::onEditingCompleted()
{
    modified = true;
    emit editingCompleted();
    // The edited cell may be the current one, whose old text the edit row would go on showing;
    // while Edit is down the field holds an expression being typed, which stays.
    if (!ui->traceEditButton->isChecked())
        showCellInEditRow(ui->tracesTableView->currentIndex());
    updatePlot();
}

void SEGYFileWidget::showRefusedCellValue(int field)
{
    // Field numbers outside the table are ignored, and no box is shown.
    if (field < 0 || field >= TarvelSEG::SegyTraceHeaderFieldCount)
        return;
    const TarvelSEG::SegyField& layout = TarvelSEG::segyTraceHeaderFields[field];
    const QString name = TarvelSEG::segyTraceHeaderMnemonics.at(field);
    QString holds;
    if (layout.type == TarvelSEG::SegyFieldType::Raw) {
        // A raw field of width w accepts 2w−1 or 2w hex digits: for 4 bytes, 7 or 8 digits.
        holds = tr("%1 holds %2 bytes: type %3 or %4 hexadecimal digits.")
                    .arg(name)
                    .arg(layout.width)
                    .arg(2 * layout.width - 1)
                    .arg(2 * layout.width);
    } else {
        // Integer fields state the delegate's own accepted range for that field.
        const TraceHeaderCellDelegate::IntegerRange range = TraceHeaderCellDelegate::integerRange(field);
        holds = tr("%1 holds whole numbers from %2 to %3.").arg(name).arg(range.minimum).arg(range.maximum);
    }
    // The refused value is dropped, and the cell keeps the value it had.
    QMessageBox::warning(this, tr("Trace headers"), holds + QLatin1Char(' ') + tr("The cell keeps its value."));
}
