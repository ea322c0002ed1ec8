#pragma once

#include "segyheaders.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QFont>
#include <QSet>
#include <QVector>

namespace TarvelSEG {
class SEGYReader;
}

// The trace headers of one loaded file as a table: one row per trace in file order, one column per
// trace-header field. Values are read and written straight in the reader's records; the model keeps
// only pointers to them, which it drops when the reader starts a new scan or is destroyed.
// Rows whose record has been written are remembered (for Save) and shown in italics.
class SegyTraceHeaderTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The role under which the proxy sorts: each integer field's value, empty text for raw fields.
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int ColumnCount = 93;
    // The three raw fields at the end of the record, shown and edited as hexadecimal bytes.
    static constexpr int FirstRawColumn = 90;
    static constexpr int SampleCountColumn = 38;

    explicit SegyTraceHeaderTableModel(QObject* parent = nullptr);
    ~SegyTraceHeaderTableModel() override;

    void setReader(TarvelSEG::SEGYReader* reader);
    [[nodiscard]] TarvelSEG::SEGYReader* reader() const;

    // The table font; edited rows use an italic copy of it.
    void setFont(const QFont& font);
    [[nodiscard]] const QFont& font() const;

    // The rows written since the load or the last clearModified(). Made from the rows' marks when
    // asked for after a change, so a reference kept across a later edit shows the rows as they were.
    [[nodiscard]] const QSet<int>& modifiedRows() const;
    // The same rows ascending (file order), as Save writes them; made without a set.
    [[nodiscard]] QVector<int> modifiedRowsInOrder() const;
    void clearModified();

    // Checks the range itself: a sort asks for two indexes per comparison, millions of times.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Writes one field of trace `row` and marks the row modified. A value the field cannot hold
    // exactly is refused: nothing is written and the row is not marked. Emits editingCompleted
    // once, whatever the outcome.
    bool setField(int row, int column, const QVariant& value);
    // Writes values[r] into `column` of every trace r and marks every row modified, or, when one
    // of them cannot be stored in the field (see acceptsInteger) or there is not one value per
    // trace, writes nothing and returns false. Emits editingCompleted once, after the last write.
    bool setColumn(int column, const QVector<int>& values);

    // The longest text of a cell: a 32-bit integer's 11 characters or a raw field's 8 hex digits.
    static constexpr int MaxFieldTextLength = 11;

    [[nodiscard]] static QVariant fieldValue(const TarvelSEG::SegyTraceHeader* header, int column, int role);
    // Writes the cell's display text at `out` (room for MaxFieldTextLength characters, no
    // terminator) and returns its end; nothing for a missing record or column.
    static char* writeFieldText(const TarvelSEG::SegyTraceHeader* header, int column, char* out);
    // Writes the display text of `count` cells of one record, each followed by `separator`, and
    // returns the end (at most count * (MaxFieldTextLength + 1) characters).
    static char* writeRowText(const TarvelSEG::SegyTraceHeader* header, const int* columns, int count, char separator,
                              char* out);
    // The cell as a number: an integer field's value, a raw field's display text read as a
    // decimal number (0 when it holds a hex letter).
    [[nodiscard]] static double fieldNumber(const TarvelSEG::SegyTraceHeader* header, int column);
    [[nodiscard]] QVariant fieldValueAt(const TarvelSEG::SegyTraceHeader* header, int column, int role) const;
    // The records behind the rows, in file order; empty without a reader.
    [[nodiscard]] const QVector<TarvelSEG::SegyTraceHeader*>& records() const;

    // Whether `value` can be stored in `column` exactly (an integer within the field's range, or
    // hexadecimal digits of exactly the raw field's width; a number's digits are zero-padded to it).
    [[nodiscard]] static bool acceptsValue(int column, const QVariant& value);
    // The same for an integer, without a QVariant for the integer fields: a million results go through it.
    [[nodiscard]] static bool acceptsInteger(int column, qint64 number);

signals:
    void editingCompleted();

protected slots:
    void loadingStarted();
    void loadingCompleted();
    void readerDestroyed();

private:
    // Writes one field and marks its row modified; emits nothing.
    bool storeField(int row, int column, const QVariant& value);

    TarvelSEG::SEGYReader* m_reader = nullptr;
    QVector<TarvelSEG::SegyTraceHeader*> m_records;
    QFont m_font;
    QFont m_modifiedFont;
    // A bit per row, set when the row's record is written: an Apply marks a million rows, which a
    // set of row numbers would pay for with a million allocations.
    QBitArray m_modifiedRows;
    // modifiedRows() as last made, and whether the marks have changed since.
    mutable QSet<int> m_modifiedRowSet;
    mutable bool m_modifiedRowSetStale = false;
};
