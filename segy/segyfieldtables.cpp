/*
 * Describes the fields of two fixed-size header records as tables of byte offset, width, value
 * type, mnemonic and description, and reads, writes and byte-swaps single fields of a raw record
 * through them. Each entry starts where the previous one ends: the binary-header table covers
 * bytes 0 to 399 and the trace-header table bytes 0 to 239. String lists for display are built
 * from the tables in entry order, so a field index serves both a table and its lists. Values pass
 * through qint64, with readFieldDouble for the floating-point fields; swapRecordFields hands each
 * non-Raw field to swapBytes.
 */
#include "segyfieldtables.h"

#include <QCoreApplication>

#include <cstring>

namespace TarvelSEG {

// Offsets count from the start of the record, from 0. The mnemonic UNASSIGNED appears twice, so
// fields must be found by index, not by mnemonic. The two Raw blocks are wider than 8 bytes, so
// readField returns 0 for them and writeField leaves them unchanged.
const SegyField segyBinaryHeaderFields[SegyBinaryHeaderFieldCount] = {
    {0, 4, SegyFieldType::Unsigned, "JOB_ID", "Job identification number"},
    {4, 4, SegyFieldType::Unsigned, "LINE_N", "Line number"},
    {8, 4, SegyFieldType::Unsigned, "REEL_N", "Reel number"},
    {12, 2, SegyFieldType::Unsigned, "TR_ENS_N", "Number of trace per ensemble"},
    {14, 2, SegyFieldType::Unsigned, "TR_AUX_N", "Number of auxiliary traces per ensemble"},
    {16, 2, SegyFieldType::Unsigned, "SAMP_INT", "Sample interval"},
    {18, 2, SegyFieldType::Unsigned, "SAMP_INT_ORIG", "Sample interval of original field recording"},
    {20, 2, SegyFieldType::Unsigned, "SAMP_N", "Number of samples per data trace"},
    {22, 2, SegyFieldType::Unsigned, "SAMP_N_ORIG", "Number of samples per data trace for original field recording"},
    {24, 2, SegyFieldType::Unsigned, "SAMP_FRMT", "Data sample format code"},
    {26, 2, SegyFieldType::Unsigned, "ENS_FOLD", "Ensemble fold"},
    {28, 2, SegyFieldType::Unsigned, "TR_SORT", "Trace sorting code"},
    {30, 2, SegyFieldType::Unsigned, "VERT_SUM", "Vertical sum code"},
    {32, 2, SegyFieldType::Unsigned, "SWP_FRQ_START", "Sweep frequency at start (Hz)"},
    {34, 2, SegyFieldType::Unsigned, "SWP_FRQ_END", "Sweep frequency at end (Hz)"},
    {36, 2, SegyFieldType::Unsigned, "SWP_LEN", "Sweep length (ms)"},
    {38, 2, SegyFieldType::Unsigned, "SWP_TYPE", "Sweep type code"},
    {40, 2, SegyFieldType::Unsigned, "SWP_CH", "Trace number of sweep channel"},
    {42, 2, SegyFieldType::Unsigned, "SWP_TPR_START", "Sweep trace taper length in milliseconds at start"},
    {44, 2, SegyFieldType::Unsigned, "SWP_TPR_END", "Sweep trace taper length in milliseconds at end"},
    {46, 2, SegyFieldType::Unsigned, "TPR_TYPE", "Taper type"},
    {48, 2, SegyFieldType::Unsigned, "CORR_FLAG", "Correlated data traces"},
    {50, 2, SegyFieldType::Unsigned, "BIN_GAIN", "Binary gain recovered"},
    {52, 2, SegyFieldType::Unsigned, "AMP_RECV", "Amplitude recovery method"},
    {54, 2, SegyFieldType::Unsigned, "MEASUR_SYS", "Measurment system"},
    {56, 2, SegyFieldType::Unsigned, "POLARITY", "Impulse signal polarity"},
    {58, 2, SegyFieldType::Unsigned, "POLAR_CODE", "Vibratory polarity code"},
    {60, 4, SegyFieldType::Unsigned, "EXT_TR_N", "Extended number of data traces per ensemble"},
    {64, 4, SegyFieldType::Unsigned, "EXT_TR_AUX_N", "Extended number of auxiliary traces per ensemble"},
    {68, 4, SegyFieldType::Unsigned, "EXT_SAMP_N", "Extended number of samples per data trace"},
    {72, 8, SegyFieldType::Float, "EXT_SAMP_INT", "Extended sample interval, IEEE double precision (64-bit)"},
    {80, 8, SegyFieldType::Float, "EXT_SAMP_INT_ORIG", "Extended sample interval of original field recording, IEEE double precision (64-bit)"},
    {88, 4, SegyFieldType::Unsigned, "EXT_SAMP_N_ORIG", "Extended number of samples per data trace in original recording"},
    {92, 4, SegyFieldType::Unsigned, "EXT_ENS_FOLD", "Extended ensemble fold"},
    {96, 4, SegyFieldType::Unsigned, "BYTE_ORDER", "Byte ordering constant"},
    {100, 200, SegyFieldType::Raw, "UNASSIGNED", "Unassigned"},
    {300, 1, SegyFieldType::Unsigned, "MAJ_REV_N", "Major SEG-Y Format Revision Number"},
    {301, 1, SegyFieldType::Unsigned, "MIN_REV_N", "Minor SEG-Y Format Revision Number"},
    {302, 2, SegyFieldType::Unsigned, "FIXED_LEN", "Fixed length trace flag"},
    {304, 2, SegyFieldType::Unsigned, "EXT_N_TXT_HDRS", "Number of 3200-byte, Extended Textual File Header records following the Binary Header"},
    {306, 4, SegyFieldType::Unsigned, "EXT_MAX_N_TXT_HDRS", "Maximum number of additional 240 byte trace headers"},
    {310, 2, SegyFieldType::Unsigned, "TM_BASIS", "Time basis code"},
    {312, 8, SegyFieldType::Unsigned, "TR_STRM_N", "Number of traces in this file or stream"},
    {320, 8, SegyFieldType::Unsigned, "STRM_BYTE_OFF", "Byte offset of first trace relative to start of file or stream"},
    {328, 4, SegyFieldType::Unsigned, "TRAIL_STNZ_N", "Number of 3200-byte data trailer stanza records following the last trace"},
    {332, 68, SegyFieldType::Raw, "UNASSIGNED", "Unassigned"},
};

// Almost every field is Signed and so sign-extended when read; NSAMPLES is Unsigned, so a stored
// 40000 reads as 40000 rather than -25536. SP_NUM and SAMP_INT occur more than once across the
// tables, so these mnemonics do not identify a field uniquely either.
const SegyField segyTraceHeaderFields[SegyTraceHeaderFieldCount] = {
    {0, 4, SegyFieldType::Signed, "TR_NO", "Trace sequence number within line"},
    {4, 4, SegyFieldType::Signed, "TR_NO_F", "Trace sequence number within SEG-Y file"},
    {8, 4, SegyFieldType::Signed, "FLD_REC_ORIG", "Original field record number"},
    {12, 4, SegyFieldType::Signed, "TR_NO_ORIG", "Trace number within the original field record"},
    {16, 4, SegyFieldType::Signed, "SP_NUM", "Energy source point number"},
    {20, 4, SegyFieldType::Signed, "ENSEMBLE_NO", "Ensemble number"},
    {24, 4, SegyFieldType::Signed, "ENSEMBLE_TR", "Trace number within the ensemble"},
    {28, 2, SegyFieldType::Signed, "TR_CODE", "Trace identification code"},
    {30, 2, SegyFieldType::Signed, "VERT_SUM_TR", "Number of vertically summed traces yielding this trace"},
    {32, 2, SegyFieldType::Signed, "HORZ_SUM_TR", "Number of horizontally stacked traces yielding this trace"},
    {34, 2, SegyFieldType::Signed, "DATA_USE", "Data use"},
    {36, 4, SegyFieldType::Signed, "SRC_RCV_DIST", "Distance from center of the source point to the center of the receiver group"},
    {40, 4, SegyFieldType::Signed, "RCV_GRP_ELEV", "Elevation of receiver group"},
    {44, 4, SegyFieldType::Signed, "SRC_SURF_ELEV", "Surface elevation at source location"},
    {48, 4, SegyFieldType::Signed, "SRC_DEPTH", "Source depth below surface"},
    {52, 4, SegyFieldType::Signed, "RCV_DATUM_ELEV", "Seismic Datum elevation at receiver group"},
    {56, 4, SegyFieldType::Signed, "SRC_DATUM_ELEV", "Seismic Datum elevation at source"},
    {60, 4, SegyFieldType::Signed, "SRC_WATER_DEPTH", "Water column height at source location"},
    {64, 4, SegyFieldType::Signed, "RCV_WATER_DEPTH", "Water column height at receiver group location"},
    {68, 2, SegyFieldType::Signed, "SCLAR_ELEV", "Scalar to be applied to all elevations and depths"},
    {70, 2, SegyFieldType::Signed, "SCALAR_COORD", "Scalar to be applied to all coordinates"},
    {72, 4, SegyFieldType::Signed, "SRC_X", "Source coordinate X"},
    {76, 4, SegyFieldType::Signed, "SRC_Y", "Source coordinate Y"},
    {80, 4, SegyFieldType::Signed, "RCV_X", "Group coordinate X"},
    {84, 4, SegyFieldType::Signed, "RCV_Y", "Group coordinate Y"},
    {88, 2, SegyFieldType::Signed, "COORD_UNIT", "Coordinate units"},
    {90, 2, SegyFieldType::Signed, "WEA_SPD", "Weathering velocity"},
    {92, 2, SegyFieldType::Signed, "SUBWEA_SPD", "Subweathering velocity"},
    {94, 2, SegyFieldType::Signed, "SRC_UPHOLE", "Uphole time at source in milliseconds"},
    {96, 2, SegyFieldType::Signed, "GRP_UPHOLE", "Uphole time at group in milliseconds"},
    {98, 2, SegyFieldType::Signed, "SRC_STATIC", "Source static correction in milliseconds"},
    {100, 2, SegyFieldType::Signed, "GRP_STATIC", "Group static correction in milliseconds"},
    {102, 2, SegyFieldType::Signed, "TOTAL_STATIC", "Total static applied in milliseconds"},
    {104, 2, SegyFieldType::Signed, "LAG_A", "Lag time A"},
    {106, 2, SegyFieldType::Signed, "LAG_B", "Lag Time B"},
    {108, 2, SegyFieldType::Signed, "DELAY", "Delay recording time"},
    {110, 2, SegyFieldType::Signed, "MUTE_START", "Mute time - Start time in milliseconds"},
    {112, 2, SegyFieldType::Signed, "MUTE_END", "Mute time - End time in milliseconds"},
    {114, 2, SegyFieldType::Unsigned, "NSAMPLES", "Number of samples in this trace"},
    {116, 2, SegyFieldType::Signed, "SAMP_INT", "Sample interval for this trace"},
    {118, 2, SegyFieldType::Signed, "GAIN_TYPE", "Gain type of field instruments"},
    {120, 2, SegyFieldType::Signed, "GAIN", "Instrument gain constant (dB)"},
    {122, 2, SegyFieldType::Signed, "GAIN_START", "Instrument early or initial gain (dB)"},
    {124, 2, SegyFieldType::Signed, "CORR", "Correlated"},
    {126, 2, SegyFieldType::Signed, "SWP_START", "Sweep frequency at start (Hz)"},
    {128, 2, SegyFieldType::Signed, "SWP_END", "Sweep frequency at end (Hz)"},
    {130, 2, SegyFieldType::Signed, "SWP_LEN", "Sweep length in milliseconds"},
    {132, 2, SegyFieldType::Signed, "SWP_TYPE", "Sweep type"},
    {134, 2, SegyFieldType::Signed, "SWP_TAP_START", "Sweep trace taper length at start in milliseconds"},
    {136, 2, SegyFieldType::Signed, "SWP_TAP_END", "Sweep trace taper length at end in milliseconds"},
    {138, 2, SegyFieldType::Signed, "SWP_TAP_TYPE", "Taper type"},
    {140, 2, SegyFieldType::Signed, "ALIAS_FREQ", "Alias filter frequency (Hz)"},
    {142, 2, SegyFieldType::Signed, "ALIAS_SLOPE", "Alias filter slope (dB/octave)"},
    {144, 2, SegyFieldType::Signed, "NOTCH_FREQ", "Notch filter frequency (Hz)"},
    {146, 2, SegyFieldType::Signed, "NOTCH_SLOPE", "Notch filter slope (dB/octave)"},
    {148, 2, SegyFieldType::Signed, "LOWCUT_FREQ", "Low-cut frequency (Hz)"},
    {150, 2, SegyFieldType::Signed, "HIGHCUT_FREQ", "High-cut frequency (Hz)"},
    {152, 2, SegyFieldType::Signed, "LOWCUT_SLOPE", "Low-cut slope (dB/octave)"},
    {154, 2, SegyFieldType::Signed, "HIGHCUT_SLOPE", "High-cut slope (dB/octave)"},
    {156, 2, SegyFieldType::Signed, "YEAR", "Year data recorded"},
    {158, 2, SegyFieldType::Signed, "DAYOFYEAR", "Day of year"},
    {160, 2, SegyFieldType::Signed, "HOUR", "Hour of day"},
    {162, 2, SegyFieldType::Signed, "MINUTES", "Minute of hour"},
    {164, 2, SegyFieldType::Signed, "SECONDS", "Second of minute"},
    {166, 2, SegyFieldType::Signed, "TIME_BASIS", "Time basis code"},
    {168, 2, SegyFieldType::Signed, "TRC_WEIGHT", "Trace weighting factor"},
    {170, 2, SegyFieldType::Signed, "GEO_ROLL", "Geophone group number of roll switch position one"},
    {172, 2, SegyFieldType::Signed, "GEO_TRACE", "Geophone group number of trace number one within original field record"},
    {174, 2, SegyFieldType::Signed, "GEO_LAST", "Geophone group number of last trace within original field record"},
    {176, 2, SegyFieldType::Signed, "GAP_SIZE", "Gap size"},
    {178, 2, SegyFieldType::Signed, "OVER_TRAV", "Over travel associated with taper at beginning or end of line"},
    {180, 4, SegyFieldType::Signed, "CDP_X", "X coordinate of ensemble (CDP) position of this trace "},
    {184, 4, SegyFieldType::Signed, "CDP_Y", "Y coordinate of ensemble (CDP) position of this trace "},
    {188, 4, SegyFieldType::Signed, "INLINE_NUM", "For 3-D poststack data, this field should be used for the in-line number"},
    {192, 4, SegyFieldType::Signed, "XLINE_NUM", "For 3-D poststack data, this field should be used for the cross-line number"},
    {196, 4, SegyFieldType::Signed, "SP_NUM", "Shotpoint number"},
    {200, 2, SegyFieldType::Signed, "SP_SCALAR", "Scalar to be applied to the shotpoint number"},
    {202, 2, SegyFieldType::Signed, "TRACE_UNIT", "Trace value measurement unit"},
    {204, 4, SegyFieldType::Signed, "TRASD_MAN", "Transduction constant mantissa"},
    {208, 2, SegyFieldType::Signed, "TRASD_EXP", "Transduction constant exponent"},
    {210, 2, SegyFieldType::Signed, "TRASD_UNIT", "Transduction units"},
    {212, 2, SegyFieldType::Signed, "DEV_ID", "Device/Trace Identifier"},
    {214, 2, SegyFieldType::Signed, "SCALAR_TIMES", "Scalar to be applied to times"},
    {216, 2, SegyFieldType::Signed, "SRC_TYPE_OR", "Source Type/Orientation"},
    {218, 2, SegyFieldType::Signed, "SRC_VER_DIR", "Source Energy Direction with respect to the source orientation - Vertical"},
    {220, 2, SegyFieldType::Signed, "SRC_INLINE_DIR", "Source Energy Direction with respect to the source orientation - Inline"},
    {222, 2, SegyFieldType::Signed, "SRC_XLINE_DIR", "Source Energy Direction with respect to the source orientation - Crossline"},
    {224, 4, SegyFieldType::Signed, "SRC_MES_MAN", "Source measurement mantissa"},
    {228, 2, SegyFieldType::Signed, "SRC_MES_EXP", "Source measurement exponent"},
    {230, 2, SegyFieldType::Signed, "SRC_MES_UNIT", "Source Measurement Unit"},
    {232, 2, SegyFieldType::Raw, "UNNASSIGNED_1", "Unassigned field 1 - 16 bit"},
    {234, 2, SegyFieldType::Raw, "UNNASSIGNED_2", "Unassigned field 2 - 16 bit"},
    {236, 4, SegyFieldType::Raw, "UNNASSIGNED_3", "Unassigned field 3 - 32 bit"},
};

namespace {

// N is taken from the array type, so the list gets one string per entry, in table order, with no
// reallocation.
template <int N, typename Text>
QStringList collect(const SegyField (&fields)[N], Text text)
{
    QStringList list;
    list.reserve(N);
    for (const SegyField& field : fields)
        list.append(text(field));
    return list;
}

bool indexValid(int index, int count)
{
    // Rejects negative indices as well as those at or past count.
    return index >= 0 && index < count;
}

} // namespace

// These lists are built during static initialisation, before main runs, and fromLatin1 copies each
// mnemonic into a QString.
const QStringList segyBinaryHeaderMnemonics =
    collect(segyBinaryHeaderFields, [](const SegyField& f) { return QString::fromLatin1(f.mnemonic); });
const QStringList segyBinaryHeaderDescriptions =
    collect(segyBinaryHeaderFields, [](const SegyField& f) { return QString::fromLatin1(f.description); });
const QStringList segyTraceHeaderMnemonics =
    collect(segyTraceHeaderFields, [](const SegyField& f) { return QString::fromLatin1(f.mnemonic); });
const QStringList segyTraceHeaderDescriptions =
    collect(segyTraceHeaderFields, [](const SegyField& f) { return QString::fromLatin1(f.description); });
// No translator is ever installed before these are built, so they hold their source texts.
const QStringList segyTraceHeaderTrMnemonics = collect(segyTraceHeaderFields, [](const SegyField& f) {
    // The mnemonic is both the source text and the lookup key in the SegyTraceHeaderTableModel
    // context.
    return QCoreApplication::translate("SegyTraceHeaderTableModel", f.mnemonic);
});
const QStringList segyTraceHeaderByteRanges = collect(segyTraceHeaderFields, [](const SegyField& f) {
    // The range is 1-based and inclusive: offset 0 with width 4 gives "1-4", and offset 236 with
    // width 4 gives "237-240".
    const QString range = QStringLiteral("%1-%2").arg(f.offset + 1).arg(f.offset + f.width);
    return QCoreApplication::translate("SegyTraceHeaderTableModel", range.toLatin1().constData());
});

qint64 readField(const void* record, const SegyField& field)
{
    // The record is read as plain bytes at the field's offset; the caller must pass a record at
    // least offset + width bytes long.
    const auto* at = static_cast<const unsigned char*>(record) + field.offset;
    switch (field.type) {
    case SegyFieldType::Float: {
        double value = 0.0;
        std::memcpy(&value, at, sizeof value);
        // Converting a double outside qint64's range is undefined behaviour, so values beyond
        // about ±9.2e18 give 0; NaN fails both tests and also gives 0. Fractions are cut toward
        // zero, so 2.9 gives 2 and -2.9 gives -2.
        return (value > -9.2e18 && value < 9.2e18) ? static_cast<qint64>(value) : 0;
    }
    case SegyFieldType::Signed:
        // Only widths 2 and 4 are read as signed; a Signed field of another width gives 0.
        if (field.width == 2) {
            qint16 value = 0;
            std::memcpy(&value, at, 2);
            return value;
        }
        if (field.width == 4) {
            qint32 value = 0;
            std::memcpy(&value, at, 4);
            return value;
        }
        break;
    case SegyFieldType::Unsigned:
    case SegyFieldType::Raw:
        // The field's bytes fill the start of a zeroed 64-bit value; wider fields, such as the
        // 200- and 68-byte Raw blocks, give 0.
        if (field.width <= 8) {
            quint64 value = 0;
            std::memcpy(&value, at, field.width);
            return static_cast<qint64>(value);
        }
        break;
    }
    return 0;
}

double readFieldDouble(const void* record, const SegyField& field)
{
    // Other types go through readField; for Float the stored double comes back without readField's
    // range check or truncation, so 0.5 reads as 0.5 here and as 0 there.
    if (field.type != SegyFieldType::Float)
        return static_cast<double>(readField(record, field));
    double value = 0.0;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + field.offset, sizeof value);
    return value;
}

void writeField(void* record, const SegyField& field, qint64 value)
{
    auto* at = static_cast<unsigned char*>(record) + field.offset;
    if (field.type == SegyFieldType::Float) {
        // Only whole numbers can be written into a Float field this way: 5 is stored as 5.0.
        const double asDouble = static_cast<double>(value);
        std::memcpy(at, &asDouble, sizeof asDouble);
        return;
    }
    // Fields wider than 8 bytes are left untouched, without any error being reported.
    if (field.width > 8)
        return;
    // Two's complement keeps the low bytes of the value, which is the cut to the field's width.
    const quint64 bits = static_cast<quint64>(value);
    std::memcpy(at, &bits, field.width);
}

qint64 traceHeaderField(const SegyTraceHeader& header, int index)
{
    // An invalid index gives 0, which looks the same as a stored zero; setTraceHeaderField, by
    // contrast, reports a bad index with false.
    return indexValid(index, SegyTraceHeaderFieldCount) ? readField(&header, segyTraceHeaderFields[index]) : 0;
}

bool setTraceHeaderField(SegyTraceHeader& header, int index, qint64 value)
{
    if (!indexValid(index, SegyTraceHeaderFieldCount))
        return false;
    writeField(&header, segyTraceHeaderFields[index], value);
    return true;
}

qint64 binaryHeaderField(const SegyBinaryHeader& header, int index)
{
    // An invalid index gives 0, just as traceHeaderField does.
    return indexValid(index, SegyBinaryHeaderFieldCount) ? readField(&header, segyBinaryHeaderFields[index]) : 0;
}

void swapRecordFields(void* record, const SegyField* fields, int count)
{
    auto* bytes = static_cast<unsigned char*>(record);
    for (int i = 0; i < count; ++i) {
        // Raw fields keep their stored byte order; each other field is passed to swapBytes as a
        // single unit of its own width.
        if (fields[i].type != SegyFieldType::Raw)
            swapBytes(bytes + fields[i].offset, fields[i].width, 1);
    }
}

} // namespace TarvelSEG
