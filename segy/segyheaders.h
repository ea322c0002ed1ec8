#pragma once

// The in-memory form of the SEG-Y header records, byte order and sample format codes.
// Records are the file blocks byte for byte, kept in host (little-endian) order.

#include <QString>
#include <QtGlobal>

#include <cstddef>

namespace TarvelSEG {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "records are kept in host order, which must be little-endian");

constexpr int SegyTextHeaderSize = 3200;
constexpr int SegyBinaryHeaderSize = 400;
constexpr int SegyTraceHeaderSize = 240;
constexpr qint64 SegyBinaryHeaderOffset = 3200;
constexpr qint64 SegyFirstTraceOffset = 3600;

enum SegyByteOrder : int {
    UndefinedByteOrder = 0,
    BigEndian = 1,
    LittleEndian = 2,
    MiddleEndian = 3,
};

// The major revision byte at file offset 3500; 255 when it cannot be read.
using SegyRevision = quint8;
constexpr SegyRevision SegyRevisionUnreadable = 255;

// Data sample format codes (SAMP_FRMT).
enum SegySampleFormat : int {
    SampleFormatNone = 0,
    SampleFormatIbmFloat32 = 1,
    SampleFormatInt32 = 2,
    SampleFormatInt16 = 3,
    SampleFormatFixedPointGain = 4,
    SampleFormatIeeeFloat32 = 5,
    SampleFormatIeeeFloat64 = 6,
    SampleFormatInt24 = 7,
    SampleFormatInt8 = 8,
    SampleFormatInt64 = 9,
    SampleFormatUInt32 = 10,
    SampleFormatUInt16 = 11,
    SampleFormatUInt64 = 12,
    SampleFormatUInt24 = 15,
    SampleFormatUInt8 = 16,
};

#pragma pack(push, 1)

struct SegyBinaryHeader {
    quint32 JOB_ID;
    quint32 LINE_N;
    quint32 REEL_N;
    quint16 TR_ENS_N;
    quint16 TR_AUX_N;
    quint16 SAMP_INT;
    quint16 SAMP_INT_ORIG;
    quint16 SAMP_N;
    quint16 SAMP_N_ORIG;
    quint16 SAMP_FRMT;
    quint16 ENS_FOLD;
    quint16 TR_SORT;
    quint16 VERT_SUM;
    quint16 SWP_FRQ_START;
    quint16 SWP_FRQ_END;
    quint16 SWP_LEN;
    quint16 SWP_TYPE;
    quint16 SWP_CH;
    quint16 SWP_TPR_START;
    quint16 SWP_TPR_END;
    quint16 TPR_TYPE;
    quint16 CORR_FLAG;
    quint16 BIN_GAIN;
    quint16 AMP_RECV;
    quint16 MEASUR_SYS;
    quint16 POLARITY;
    quint16 POLAR_CODE;
    quint32 EXT_TR_N;
    quint32 EXT_TR_AUX_N;
    quint32 EXT_SAMP_N;
    double EXT_SAMP_INT;
    double EXT_SAMP_INT_ORIG;
    quint32 EXT_SAMP_N_ORIG;
    quint32 EXT_ENS_FOLD;
    quint32 BYTE_ORDER_CONST; // slot "BYTE_ORDER" (that name is a system macro)
    quint8 UNASSIGNED_1[200];
    quint8 MAJ_REV_N;
    quint8 MIN_REV_N;
    quint16 FIXED_LEN;
    quint16 EXT_N_TXT_HDRS;
    quint32 EXT_MAX_N_TXT_HDRS;
    quint16 TM_BASIS;
    quint64 TR_STRM_N;
    quint64 STRM_BYTE_OFF;
    quint32 TRAIL_STNZ_N;
    quint8 UNASSIGNED_2[68];
};

struct SegyTraceHeader {
    qint32 TR_NO;
    qint32 TR_NO_F;
    qint32 FLD_REC_ORIG;
    qint32 TR_NO_ORIG;
    qint32 SP_NUM;
    qint32 ENSEMBLE_NO;
    qint32 ENSEMBLE_TR;
    qint16 TR_CODE;
    qint16 VERT_SUM_TR;
    qint16 HORZ_SUM_TR;
    qint16 DATA_USE;
    qint32 SRC_RCV_DIST;
    qint32 RCV_GRP_ELEV;
    qint32 SRC_SURF_ELEV;
    qint32 SRC_DEPTH;
    qint32 RCV_DATUM_ELEV;
    qint32 SRC_DATUM_ELEV;
    qint32 SRC_WATER_DEPTH;
    qint32 RCV_WATER_DEPTH;
    qint16 SCLAR_ELEV;
    qint16 SCALAR_COORD;
    qint32 SRC_X;
    qint32 SRC_Y;
    qint32 RCV_X;
    qint32 RCV_Y;
    qint16 COORD_UNIT;
    qint16 WEA_SPD;
    qint16 SUBWEA_SPD;
    qint16 SRC_UPHOLE;
    qint16 GRP_UPHOLE;
    qint16 SRC_STATIC;
    qint16 GRP_STATIC;
    qint16 TOTAL_STATIC;
    qint16 LAG_A;
    qint16 LAG_B;
    qint16 DELAY;
    qint16 MUTE_START;
    qint16 MUTE_END;
    quint16 NSAMPLES;
    qint16 SAMP_INT;
    qint16 GAIN_TYPE;
    qint16 GAIN;
    qint16 GAIN_START;
    qint16 CORR;
    qint16 SWP_START;
    qint16 SWP_END;
    qint16 SWP_LEN;
    qint16 SWP_TYPE;
    qint16 SWP_TAP_START;
    qint16 SWP_TAP_END;
    qint16 SWP_TAP_TYPE;
    qint16 ALIAS_FREQ;
    qint16 ALIAS_SLOPE;
    qint16 NOTCH_FREQ;
    qint16 NOTCH_SLOPE;
    qint16 LOWCUT_FREQ;
    qint16 HIGHCUT_FREQ;
    qint16 LOWCUT_SLOPE;
    qint16 HIGHCUT_SLOPE;
    qint16 YEAR;
    qint16 DAYOFYEAR;
    qint16 HOUR;
    qint16 MINUTES;
    qint16 SECONDS;
    qint16 TIME_BASIS;
    qint16 TRC_WEIGHT;
    qint16 GEO_ROLL;
    qint16 GEO_TRACE;
    qint16 GEO_LAST;
    qint16 GAP_SIZE;
    qint16 OVER_TRAV;
    qint32 CDP_X;
    qint32 CDP_Y;
    qint32 INLINE_NUM;
    qint32 XLINE_NUM;
    qint32 SHOTPOINT_NUM; // field 75, whose mnemonic is also "SP_NUM"
    qint16 SP_SCALAR;
    qint16 TRACE_UNIT;
    qint32 TRASD_MAN;
    qint16 TRASD_EXP;
    qint16 TRASD_UNIT;
    qint16 DEV_ID;
    qint16 SCALAR_TIMES;
    qint16 SRC_TYPE_OR;
    qint16 SRC_VER_DIR;
    qint16 SRC_INLINE_DIR;
    qint16 SRC_XLINE_DIR;
    qint32 SRC_MES_MAN;
    qint16 SRC_MES_EXP;
    qint16 SRC_MES_UNIT;
    quint8 UNNASSIGNED_1[2];
    quint8 UNNASSIGNED_2[2];
    quint8 UNNASSIGNED_3[4];
};

// Kept exactly as stored; only the additional-header count at offset 156 is ever interpreted.
struct SegyTraceHeaderExtension {
    quint8 bytes[240];
};

#pragma pack(pop)

static_assert(sizeof(SegyBinaryHeader) == 400, "binary header must be the 400-byte file block");
static_assert(sizeof(SegyTraceHeader) == 240, "trace header must be the 240-byte file block");
static_assert(sizeof(SegyTraceHeaderExtension) == 240, "trace header extension must be 240 bytes");
static_assert(offsetof(SegyBinaryHeader, EXT_MAX_N_TXT_HDRS) == 306, "binary header layout");
static_assert(offsetof(SegyBinaryHeader, UNASSIGNED_2) == 332, "binary header layout");
static_assert(offsetof(SegyTraceHeader, NSAMPLES) == 114, "trace header layout");
static_assert(offsetof(SegyTraceHeader, UNNASSIGNED_1) == 232, "trace header layout");

constexpr int SegyExtensionCountOffset = 156;

// Reverses in place the bytes of each of count consecutive items of size bytes.
void swapBytes(void* data, std::size_t size, std::size_t count);
// Moves the first byte to the end (01 02 03 -> 02 03 01).
void rotateBytes(void* data, std::size_t length);
// Reverse every multi-byte numeric field; raw areas and single bytes stay. Each is its own inverse.
void swapBinaryHeader(SegyBinaryHeader* header);
void swapTraceHeader(SegyTraceHeader* header);

// The samples a trace holds, as the scan steps over them and the plot shows them: SAMP_N for every
// trace of a fixed-length file that states it; otherwise the trace's own NSAMPLES, or SAMP_N when
// that is 0.
[[nodiscard]] quint16 traceSampleCount(const SegyBinaryHeader& binary, const SegyTraceHeader& trace);

// Bytes per sample of a format code as every reader operation uses it (0 for 0, 13, 14 and unknown codes).
[[nodiscard]] int sampleFormatBytes(int code);
[[nodiscard]] QString sampleFormatName(int code);
// A second, unused width lookup kept for completeness of the format helpers.
[[nodiscard]] int sampleFormatWidth(int code);
[[nodiscard]] QString sampleFormatWidthName(int code);

} // namespace TarvelSEG
