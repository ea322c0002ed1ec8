// The file checks run at the end of every load: one warning line per problem found.

#include "segyreader.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace TarvelSEG {

namespace {

bool hasPositioning(const SegyTraceHeader* header)
{
    return header->SRC_X != 0 || header->SRC_Y != 0 || header->RCV_X != 0 || header->RCV_Y != 0
        || header->CDP_X != 0 || header->CDP_Y != 0;
}

} // namespace

// Each check appends its own warning to m_errors and the checks go on after a warning, except a
// missing binary header: every later check reads it, so that message ends the checks.
void SEGYReader::validate()
{
    if (m_device != nullptr && m_device->size() < SegyFirstTraceOffset)
        m_errors += tr("- File is too small to be a vaild SEG-Y file.\r\n");
    if (!m_binaryHeader) {
        m_errors += tr("- Unable to read the binary file header.\r\n");
        return;
    }
    const SegyBinaryHeader& binary = *m_binaryHeader;
    if (binary.MAJ_REV_N > 2)
        m_errors += tr("- Unknown SEG-Y version.\r\n");
    if (binary.SAMP_FRMT > 16)
        m_errors += tr("- Unknown data sample format code.\r\n");
    if (binary.SAMP_N == 0)
        m_errors += tr("- Unknown number of samples per trace.\r\n");
    if (m_traceHeaders.size() < 10)
        m_errors += tr("- Very short number of trace headers found.\r\n");

    const quint16 interval = binary.SAMP_INT;
    if (interval == 0) {
        m_errors += tr("- Unknown sample interval.\r\n");
    } else {
        // For example, an interval of 250 gives 4000, a multiple of 10, so no warning; an interval
        // of 3 gives 333333.33, which warns and prints 333333.
        const double frequency = 1000000.0 / interval;
        if (std::fmod(frequency, 10.0) != 0.0) {
            m_errors += tr("- Sampling interval rounded to the nearest integer. Sampling frequency may be "
                           "inaccurate (%1 Hz).\r\n")
                            .arg(QString::number(frequency, 'f', 0));
        }
    }

    // none_of is true on an empty list, so a scan that kept no trace headers also gets this
    // warning, besides the short-count one.
    if (std::none_of(m_traceHeaders.cbegin(), m_traceHeaders.cend(), hasPositioning))
        m_errors += tr("- No positioning data found in source, receiver or ensamble fields.\r\n");
    // Only revision 2 files are held to this limit on the extended text header count.
    if (binary.MAJ_REV_N == 2 && binary.EXT_N_TXT_HDRS > 1000)
        m_errors += tr("- Wrong number of extended text headers.\r\n");
}

} // namespace TarvelSEG
