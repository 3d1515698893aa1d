/*
 * Writes a record as text: its flag digit, then its size's number text.
 */
#include "scan/size_record.h"

QString sizeRecordText(const SizeRecord &record)
{
    return (record.hasSubFolders ? QLatin1Char('1') : QLatin1Char('0')) + QString::fromLatin1(byteCountText(record.size));
}
