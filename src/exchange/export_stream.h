#pragma once

#include "exchange/gzip_device.h"
#include "exchange/ncdu_format.h"

#include <QIODevice>

#include <memory>

// An export as it is read: the device itself, or what it holds decompressed.
class ExportStream
{
public:
    explicit ExportStream(QIODevice &in)
    {
        if (GzipDevice::holdsGzip(in)) {
            m_inflated = std::make_unique<GzipDevice>(in);
            m_inflated->open(QIODevice::ReadOnly);
        }
        m_device = m_inflated ? m_inflated.get() : &in;
    }

    QIODevice &device() { return *m_device; }

    // A fault found in reading, told as a fault of the compressed data where it was one.
    NcduFormat::FormatError restated(NcduFormat::FormatError error) const
    {
        if (!m_inflated)
            return error;
        if (!m_inflated->fault().english.isEmpty())
            error = NcduFormat::FormatError(error.offset, {QStringLiteral("gzip の正しいデータ"), QStringLiteral("intact gzip data")},
                                            m_inflated->fault());
        error.decompressed = true;
        return error;
    }

private:
    std::unique_ptr<GzipDevice> m_inflated;
    QIODevice *m_device = nullptr;
};

