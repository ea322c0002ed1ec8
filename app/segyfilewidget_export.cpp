#include "segyfilewidget.h"

#include "forms/segyfilewidgetform.h"
#include "propertiestreewidget.h"
#include "segyfieldtables.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"
#include "traceheadercsvwriter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileDevice>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QSaveFile>
#include <QTableView>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// Flushes the stream and ends the device; false when any byte failed to reach it.
// A QSaveFile is committed only when everything was written, so a failed export
// leaves the file that was there before untouched.
bool finishWriting(QTextStream& stream, QIODevice* device)
{
    stream.flush();
    bool ok = stream.status() == QTextStream::Ok;
    if (auto* saveFile = qobject_cast<QSaveFile*>(device)) {
        if (!ok)
            saveFile->cancelWriting();
        return saveFile->commit() && ok;
    }
    if (auto* file = qobject_cast<QFileDevice*>(device))
        ok = file->flush() && ok;
    device->close();
    return ok;
}

} // namespace

bool SEGYFileWidget::saveChanges()
{
    const QVector<int> traces = tableModel->modifiedRowsInOrder();
    // Declined, or refused with a warning of its own: nothing is written, and no second warning follows.
    if ((textHeaderEdited || !traces.isEmpty()) && !mayWriteOverTheFileOnDisk(traces.size()))
        return false;

    bool ok = true;

    // Only an edited header is written: an untouched one keeps its own bytes (NULs, an ASCII
    // encoding) instead of being re-encoded from what the view shows. An edited one goes out in the
    // character set of the view it was edited in (a toggle discards edits), so that every line
    // left alone keeps its bytes.
    if (textHeaderEdited) {
        const QByteArray bytes = fixedWidthTextHeaderLines().join(QString()).toLatin1();
        const auto encoding = ui->ebcdicRadioButton->isChecked() ? TarvelSEG::SegyTextEncoding::Ebcdic
                                                                 : TarvelSEG::SegyTextEncoding::Latin1;
        if (reader.saveTextHeader(bytes, encoding))
            textHeaderEdited = false;
        else
            ok = false;
    }

    if (!traces.isEmpty()) {
        if (reader.saveTraceHeaderList(traces)) {
            // Forgetting the marks resets the model, which silently takes the table's current cell
            // along: the edit row and the plot would go on naming a cell that is gone. The cursor
            // goes back to the same trace and field.
            const QModelIndex current = proxyModel->mapToSource(ui->tracesTableView->currentIndex());
            const int row = current.row();
            const int column = current.column();
            tableModel->clearModified();
            if (row >= 0 && column >= 0)
                ui->tracesTableView->setCurrentIndex(proxyModel->mapFromSource(tableModel->index(row, column)));
            else
                updatePlot(); // no cell to go back to, whose move would draw the re-sorted rows
        } else {
            ok = false;
        }
    }

    if (!ok) {
        QMessageBox::warning(this, tr("Save"),
                             tr("The changes could not be written to %1. They are kept, so you can try again.")
                                 .arg(QDir::toNativeSeparators(reader.fileName())));
        return false;
    }
    // Everything is in the file: closing the tab now loses nothing.
    modified = false;
    return true;
}

bool SEGYFileWidget::mayWriteOverTheFileOnDisk(int editedTraceHeaders)
{
    // A device tab has no path to look at. A path that names no regular file now holds nothing to
    // lose: the reader refuses it, and the save's own warning says so.
    const auto atPath = TarvelSEG::SegyFileIdentity::atPath(openedPath);
    if (!atPath.isValid() || atPath.sameVersionAs(reader.lastSeenVersion()))
        return true;
    const QString shownPath = QDir::toNativeSeparators(openedPath);
    // The reader writes only into the file it loaded, at the size it loaded: offering to save over
    // anything else would end in a failed save after the user said yes.
    if (!atPath.sameFileAs(reader.loadedFile())) {
        const QString text = atPath.sameFileAtAnySizeAs(reader.loadedFile())
                                 ? tr("The changes were not written: the size of %1 has changed since it was loaded. "
                                      "They are kept, so you can try again.")
                                 : tr("The changes were not written: %1 now names another file. "
                                      "They are kept, so you can try again.");
        QMessageBox::warning(this, tr("Save"), text.arg(shownPath));
        return false;
    }
    // Every edited header is written whole, so whatever another program wrote to it is lost: the
    // question says which headers, so that the choice is an informed one.
    const QLocale locale;
    QStringList written;
    if (editedTraceHeaders == 1)
        written << tr("the edited trace header (240 bytes)");
    else if (editedTraceHeaders > 1)
        written << tr("the %1 edited trace headers (240 bytes each)").arg(locale.toString(editedTraceHeaders));
    if (textHeaderEdited)
        written << tr("the edited textual header (3200 bytes)");
    const QString text = tr("%1 has changed on disk since it was loaded.\n\n"
                            "Saving writes this tab's copy of %2 into the file, each header as a whole: "
                            "within those headers, whatever another program changed in a field you did not edit "
                            "is replaced by what this tab holds.\n\n"
                            "Save your changes over it anyway?")
                             .arg(shownPath, written.join(tr(" and ")));
    return QMessageBox::warning(this, tr("Save"), text, QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel)
           == QMessageBox::Save;
}

void SEGYFileWidget::exportTextHeader()
{
    exportWith(QStringLiteral("ASCII files (*.txt)"), &SEGYFileWidget::writeTextHeader);
}

void SEGYFileWidget::exportBinaryHeader()
{
    exportWith(QStringLiteral("CSV files (*.csv)"), &SEGYFileWidget::writeBinaryHeaderCsv);
}

void SEGYFileWidget::exportTraceHeaders()
{
    exportWith(QStringLiteral("CSV files (*.csv)"), &SEGYFileWidget::writeTraceHeadersCsv);
}

void SEGYFileWidget::exportWith(const QString& filter, bool (SEGYFileWidget::*writer)(QIODevice*))
{
    // A tab whose load failed has no headers: an export would write an empty or header-only file.
    if (!isLoaded())
        return;
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Save"), QString(), filter);
    if (fileName.isEmpty())
        return;
    QSaveFile file(fileName);
    if (!(this->*writer)(&file)) {
        QMessageBox::warning(this, tr("Export"),
                             tr("The file %1 could not be written: %2")
                                 .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    }
}

bool SEGYFileWidget::writeTextHeader(QIODevice* device)
{
    if (!device || !device->open(QIODevice::WriteOnly))
        return false;
    QTextStream stream(device);
    stream << textHeaderLines();
    return finishWriting(stream, device);
}

bool SEGYFileWidget::writeBinaryHeaderCsv(QIODevice* device)
{
    if (!device || !device->open(QIODevice::WriteOnly))
        return false;
    const QTreeWidget* view = ui->binaryHeaderTreeWidget;
    QTextStream stream(device);
    stream << "# ";
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        stream << view->topLevelItem(i)->text(0) << ';';
    stream << "\r\n";
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        stream << view->topLevelItem(i)->text(1) << ';';
    stream << "\r\n";
    return finishWriting(stream, device);
}

bool SEGYFileWidget::writeTraceHeadersCsv(QIODevice* device)
{
    if (!device || !device->open(QIODevice::WriteOnly))
        return false;
    const QList<int> columns = visibleSourceColumns();
    QTextStream stream(device);
    stream << "# ";
    for (int column : columns)
        stream << TarvelSEG::segyTraceHeaderDescriptions.at(column) << ';';
    stream << "\r\n";
    // The rows are plain ASCII, the same bytes in every 8-bit code page: they go straight
    // to the device, after the header line, without a text codec on the hot path.
    stream.flush();
    bool ok = stream.status() == QTextStream::Ok;
    if (ok) {
        ok = TraceHeaderCsvWriter::writeRows(device, reader.traceHeadersRef(), proxyModel->sourceRows(), columns);
    }
    if (!ok)
        stream.setStatus(QTextStream::WriteFailed);
    return finishWriting(stream, device);
}

QList<int> SEGYFileWidget::visibleSourceColumns() const
{
    QList<int> columns;
    const int count = proxyModel->columnCount();
    if (proxyModel->rowCount() > 0) {
        for (int column = 0; column < count; ++column)
            columns.append(proxyModel->mapToSource(proxyModel->index(0, column)).column());
        return columns;
    }
    // Without rows the proxy cannot map a column; the field list's check boxes are the
    // column visibility, since only the list changes it.
    const QTreeWidget* list = ui->traceHeadersList;
    for (int i = 0; i < list->topLevelItemCount() && columns.size() < count; ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            columns.append(i);
    }
    return columns;
}
