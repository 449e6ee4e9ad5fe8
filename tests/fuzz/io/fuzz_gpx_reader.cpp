// The table's GPX reader: every kind, read in small blocks so that pausing
// and resuming are exercised too.
#include "io/GpxReader.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

namespace {

class Sink : public trekora::GpxSink {
public:
    Flow point(trekora::GpxKind, const trekora::GpxPoint& p, bool) override {
        m_sum += p.lat + p.lon + p.name.size();
        return ++m_count % 7 == 0 ? Flow::Pause : Flow::Go;
    }
    void refused(qint64, const QString& field, const QString&, const QString&) override {
        m_sum += field.size();
    }

private:
    long m_count = 0;
    double m_sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    trekora::GpxReader reader(buffer);
    Sink sink;
    while (reader.read(sink) == trekora::GpxReader::Status::Paused) {
    }
    return 0;
}
