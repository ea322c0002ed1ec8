#include "segytraceheadertablemodel.h"

#include "segyfieldtables.h"
#include "segyreader.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using TarvelSEG::SegyField;
using TarvelSEG::SegyFieldType;
using TarvelSEG::SegyTraceHeader;

namespace {

bool isRawField(const SegyField& field)
{
    return field.type == SegyFieldType::Raw;
}

// The exact integer a value stands for; false when it stands for none (text that is not a whole
// number, an invalid value, a non-finite or huge floating-point value). Floating-point values are
// rounded, as QVariant::toInt rounds them.
bool toInteger(const QVariant& value, qint64* result)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::fabs(number) > 9.0e18)
            return false;
        *result = qRound64(number);
        return true;
    }
    case QMetaType::ULongLong: {
        const quint64 number = value.toULongLong();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return false;
        *result = qint64(number);
        return true;
    }
    default: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok)
            return false;
        *result = number;
        return true;
    }
    }
}

// A 16-bit field takes both its signed and its unsigned readings; a 32-bit field the int range.
bool fitsField(const SegyField& field, qint64 number)
{
    if (field.width == 2)
        return number >= std::numeric_limits<qint16>::min() && number <= std::numeric_limits<quint16>::max();
    return number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max();
}

// Hexadecimal text for a raw field: only hex digits, exactly enough of them for the field's width
// (an odd count puts a single digit in the first byte, "abc" being 0A BC). A number, such as an
// expression's result, gives its decimal digits padded with zeros to the field's width, so 0 is
// all zero bytes and 12 in a 4-byte field is 00 00 00 12: the digits a raw cell shows come back
// as the same bytes.
bool decodeRawField(const SegyField& field, const QVariant& value, QByteArray* bytes)
{
    const bool isText = value.userType() == QMetaType::QString || value.userType() == QMetaType::QByteArray;
    QByteArray text = value.toByteArray();
    if (!isText && !text.isEmpty())
        text = text.rightJustified(2 * field.width, '0');
    if (text.isEmpty() || (text.size() + 1) / 2 != field.width)
        return false;
    for (const char c : text) {
        const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hexDigit)
            return false;
    }
    *bytes = QByteArray::fromHex(text);
    return bytes->size() == field.width;
}

// A cell's display text at `out`; see SegyTraceHeaderTableModel::writeFieldText.
inline char* writeCellText(const SegyTraceHeader* header, int column, char* out)
{
    constexpr int room = SegyTraceHeaderTableModel::MaxFieldTextLength;
    if (!header || column < 0 || column >= SegyTraceHeaderTableModel::ColumnCount)
        return out;
    const SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
    if (!isRawField(field))
        return std::to_chars(out, out + room, int(TarvelSEG::readField(header, field))).ptr;
    // Lower-case hex digits, the bytes in record order.
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(header) + field.offset;
    for (int i = 0; i < field.width && 2 * i + 1 < room; ++i) {
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 0xf];
    }
    return out;
}

} // namespace

SegyTraceHeaderTableModel::SegyTraceHeaderTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

SegyTraceHeaderTableModel::~SegyTraceHeaderTableModel() = default;

void SegyTraceHeaderTableModel::setReader(TarvelSEG::SEGYReader* reader)
{
    using TarvelSEG::SEGYReader;
    if (m_reader) {
        disconnect(m_reader, &SEGYReader::loadHeadersStarted, this, &SegyTraceHeaderTableModel::loadingStarted);
        disconnect(m_reader, &SEGYReader::loadHeadersCompleted, this, &SegyTraceHeaderTableModel::loadingCompleted);
        disconnect(m_reader, &QObject::destroyed, this, &SegyTraceHeaderTableModel::readerDestroyed);
    }
    m_reader = reader;
    // Rows appear with the reader's next completed scan, not here.
    if (m_reader) {
        connect(m_reader, &SEGYReader::loadHeadersStarted, this, &SegyTraceHeaderTableModel::loadingStarted);
        connect(m_reader, &SEGYReader::loadHeadersCompleted, this, &SegyTraceHeaderTableModel::loadingCompleted);
        connect(m_reader, &QObject::destroyed, this, &SegyTraceHeaderTableModel::readerDestroyed);
    }
}

TarvelSEG::SEGYReader* SegyTraceHeaderTableModel::reader() const
{
    return m_reader;
}

void SegyTraceHeaderTableModel::setFont(const QFont& font)
{
    m_font = font;
    m_modifiedFont = font;
    m_modifiedFont.setStyle(QFont::StyleItalic);
}

const QFont& SegyTraceHeaderTableModel::font() const
{
    return m_font;
}

const QSet<int>& SegyTraceHeaderTableModel::modifiedRows() const
{
    if (m_modifiedRowSetStale) {
        const QVector<int> rows = modifiedRowsInOrder();
        m_modifiedRowSet = QSet<int>(rows.cbegin(), rows.cend());
        m_modifiedRowSetStale = false;
    }
    return m_modifiedRowSet;
}

QVector<int> SegyTraceHeaderTableModel::modifiedRowsInOrder() const
{
    QVector<int> rows;
    rows.reserve(m_modifiedRows.count(true));
    // Eight rows at a time: most bytes of a few edits are empty, and all of an Apply's are full.
    const auto* bytes = reinterpret_cast<const uchar*>(m_modifiedRows.bits());
    const int rowCount = m_modifiedRows.size();
    for (int i = 0; 8 * i < rowCount; ++i) {
        for (uint bits = bytes[i]; bits != 0; bits &= bits - 1) {
            const int row = 8 * i + int(qCountTrailingZeroBits(bits));
            if (row < rowCount)
                rows.append(row);
        }
    }
    return rows;
}

void SegyTraceHeaderTableModel::clearModified()
{
    // A reset makes attached views read every cell again, fonts included.
    beginResetModel();
    m_modifiedRows.fill(false);
    m_modifiedRowSetStale = true;
    endResetModel();
}

QModelIndex SegyTraceHeaderTableModel::index(int row, int column, const QModelIndex& parent) const
{
    const bool inside = row >= 0 && row < SegyTraceHeaderTableModel::rowCount() && column >= 0 && column < ColumnCount;
    if (parent.isValid() || !inside)
        return QModelIndex();
    return createIndex(row, column);
}

// A table: only the root has rows and columns, cells have no children.
int SegyTraceHeaderTableModel::rowCount(const QModelIndex& parent) const
{
    return m_reader && !parent.isValid() ? m_records.size() : 0;
}

int SegyTraceHeaderTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SegyTraceHeaderTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_reader || index.row() < 0 || index.column() < 0 || !index.model())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case SortRole:
        if (index.row() < m_records.size())
            return fieldValue(m_records.at(index.row()), index.column(), role);
        return QVariant();
    case Qt::FontRole:
        return index.row() < m_modifiedRows.size() && m_modifiedRows.testBit(index.row()) ? m_modifiedFont : m_font;
    default:
        return QVariant();
    }
}

bool SegyTraceHeaderTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index))
        return false;
    // Refused values leave the record, the modified set and the signal untouched.
    if (!acceptsValue(index.column(), value))
        return false;
    return setField(index.row(), index.column(), value);
}

QVariant SegyTraceHeaderTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1; // the trace's number in file order, kept when the rows are sorted
    if (section >= 0 && section < TarvelSEG::segyTraceHeaderMnemonics.size())
        return TarvelSEG::segyTraceHeaderMnemonics.at(section);
    return QVariant();
}

Qt::ItemFlags SegyTraceHeaderTableModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    return index.isValid() ? base | Qt::ItemIsEditable : base;
}

bool SegyTraceHeaderTableModel::acceptsValue(int column, const QVariant& value)
{
    if (column < 0 || column >= ColumnCount)
        return false;
    const SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
    if (isRawField(field)) {
        QByteArray bytes;
        return decodeRawField(field, value, &bytes);
    }
    qint64 number = 0;
    return toInteger(value, &number) && fitsField(field, number);
}

bool SegyTraceHeaderTableModel::acceptsInteger(int column, qint64 number)
{
    if (column < 0 || column >= ColumnCount)
        return false;
    const SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
    return isRawField(field) ? acceptsValue(column, number) : fitsField(field, number);
}

bool SegyTraceHeaderTableModel::setField(int row, int column, const QVariant& value)
{
    const bool written = storeField(row, column, value);
    emit editingCompleted();
    return written;
}

bool SegyTraceHeaderTableModel::setColumn(int column, const QVector<int>& values)
{
    if (column < 0 || column >= ColumnCount || values.size() != m_records.size())
        return false;
    for (const int value : values) {
        if (!acceptsInteger(column, value))
            return false;
    }
    const SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
    // Raw fields take the integer's digits, as a typed value; the others the integer itself,
    // without a QVariant each: a million traces go through here.
    if (isRawField(field)) {
        for (int row = 0; row < values.size(); ++row)
            storeField(row, column, values.at(row));
    } else {
        for (int row = 0; row < values.size(); ++row)
            TarvelSEG::writeField(m_records.at(row), field, values.at(row));
        m_modifiedRows.fill(true);
        m_modifiedRowSetStale = true;
    }
    emit editingCompleted();
    return true;
}

bool SegyTraceHeaderTableModel::storeField(int row, int column, const QVariant& value)
{
    SegyTraceHeader* record = row >= 0 && row < m_records.size() ? m_records.at(row) : nullptr;
    bool written = false;
    if (record && column >= 0 && column < ColumnCount) {
        const SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
        if (isRawField(field)) {
            // Raw bytes go in as typed, in record order: the reader never reorders them.
            QByteArray bytes;
            if (decodeRawField(field, value, &bytes)) {
                std::memcpy(reinterpret_cast<char*>(record) + field.offset, bytes.constData(), field.width);
                written = true;
            }
        } else {
            qint64 number = 0;
            if (toInteger(value, &number) && fitsField(field, number)) {
                TarvelSEG::writeField(record, field, number);
                written = true;
            }
        }
    }
    if (written) {
        m_modifiedRows.setBit(row);
        m_modifiedRowSetStale = true;
    }
    return written;
}

QVariant SegyTraceHeaderTableModel::fieldValue(const SegyTraceHeader* header, int column, int role)
{
    if (!header || column < 0 || column >= ColumnCount)
        return QVariant();
    const SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
    if (!isRawField(field))
        return int(TarvelSEG::readField(header, field));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QString(); // raw fields all compare equal when sorted
    char text[MaxFieldTextLength];
    return QString::fromLatin1(text, int(writeFieldText(header, column, text) - text));
}

char* SegyTraceHeaderTableModel::writeFieldText(const SegyTraceHeader* header, int column, char* out)
{
    return writeCellText(header, column, out);
}

char* SegyTraceHeaderTableModel::writeRowText(const SegyTraceHeader* header, const int* columns, int count,
                                              char separator, char* out)
{
    // One call per row, the cells written inline: an export writes a hundred million of them.
    for (int i = 0; i < count; ++i) {
        out = writeCellText(header, columns[i], out);
        *out++ = separator;
    }
    return out;
}

double SegyTraceHeaderTableModel::fieldNumber(const SegyTraceHeader* header, int column)
{
    if (!header || column < 0 || column >= ColumnCount)
        return 0.0;
    const SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
    if (!isRawField(field))
        return double(int(TarvelSEG::readField(header, field)));
    return fieldValue(header, column, Qt::DisplayRole).toDouble();
}

QVariant SegyTraceHeaderTableModel::fieldValueAt(const SegyTraceHeader* header, int column, int role) const
{
    return fieldValue(header, column, role);
}

const QVector<SegyTraceHeader*>& SegyTraceHeaderTableModel::records() const
{
    return m_records;
}

void SegyTraceHeaderTableModel::loadingStarted()
{
    // The reset stays open for the whole scan: the records are being replaced.
    beginResetModel();
    m_records.clear();
    m_modifiedRows.clear();
    m_modifiedRowSetStale = true;
}

void SegyTraceHeaderTableModel::loadingCompleted()
{
    if (m_reader)
        m_records = m_reader->traceHeadersRef();
    m_modifiedRows.fill(false, m_records.size());
    m_modifiedRowSetStale = true;
    endResetModel();
}

void SegyTraceHeaderTableModel::readerDestroyed()
{
    beginResetModel();
    m_records.clear();
    m_modifiedRows.clear();
    m_modifiedRowSetStale = true;
    m_reader = nullptr;
    endResetModel();
}
