// exiv2 0.27 hands out std::auto_ptr, which the standard library marks as
// deprecated; nothing else in this file is.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "tools/ImageExif.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <exiv2/exiv2.hpp>

namespace trekora::tools {

namespace {

// Photos are tagged in memory; larger files are refused.
constexpr qint64 kMaxGeotagBytes = qint64(512) << 20;

// exiv2 writes its warnings to standard error by default; the listing
// reports unreadable files itself.
void quietExiv2() {
    // A function-local static is initialised once, even under concurrent calls, so the log level
    // is set only on the first read or write.
    static const bool once = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return true;
    }();
    (void)once;
}

// A missing tag gives an empty text, which callers treat as absent.
QString tagText(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return {};
    return QString::fromStdString(it->toString()).trimmed();
}

// Degrees as three rationals: degrees, minutes, seconds with hundredths.
std::string sexagesimal(double degrees) {
    // The hemisphere goes into the Ref tags, so only the magnitude is encoded here.
    degrees = std::fabs(degrees);
    const long d = long(degrees);
    const double minutesFull = (degrees - double(d)) * 60;
    const long m = long(minutesFull);
    // Seconds are stored in ten-thousandths: 47.6062 gives 47°, 36.372 minutes and 22.32 seconds,
    // written as "47/1 36/1 223200/10000".
    const long hundredths = std::lround((minutesFull - double(m)) * 60 * 10000);
    return std::to_string(d) + "/1 " + std::to_string(m) + "/1 " + std::to_string(hundredths) +
           "/10000";
}

} // namespace

ImageTimeRead ReadImageTime(const QString& path) {
    quietExiv2();
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return {{}, QStringLiteral("not an image")};
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        QString text = tagText(exif, "Exif.Photo.DateTimeOriginal");
        if (text.isEmpty())
            return {{}, QStringLiteral("no DateTimeOriginal")};
        const QString subSec = tagText(exif, "Exif.Photo.SubSecTimeOriginal");
        // Only all-digit sub-seconds are appended; ParseDateText matches the fraction but drops
        // it.
        if (!subSec.isEmpty() &&
            std::all_of(subSec.begin(), subSec.end(), [](QChar c) { return c.isDigit(); }))
            text += u'.' + subSec;
        // OffsetTimeOriginal (EXIF 2.31): "+02:00".
        const QString offset = tagText(exif, "Exif.Photo.OffsetTimeOriginal");
        // The offset is appended with no blank, which the year-first pattern accepts: "2005:07:04
        // 09:05:03.25+02:00".
        if (offset.size() == 6 && (offset[0] == u'+' || offset[0] == u'-') && offset[3] == u':')
            text += offset;
        return {text, {}};
    } catch (const std::exception& e) {
        return {{}, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {{}, QStringLiteral("unreadable")};
    }
}

QString WriteGeotagCopy(const QString& source, const QString& destination, const GeoTag& tag) {
    quietExiv2();
    if (!std::isfinite(tag.latitude) || !std::isfinite(tag.longitude) ||
        std::fabs(tag.latitude) > 90 || std::fabs(tag.longitude) > 180)
        return QStringLiteral("the position is not a latitude/longitude");
    // Canonical paths resolve links and "." parts, so the source reached by another path is
    // refused; a destination that does not exist yet has an empty canonical path.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
        return QStringLiteral("the copy would replace the original");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // The size is checked before readAll, so a file over the in-memory limit is never loaded.
    if (in.size() > kMaxGeotagBytes)
        return QStringLiteral("the file is too large");
    const QByteArray original = in.readAll();
    // A short read is an error, not a partial image.
    if (original.size() != in.size())
        return in.errorString();
    QByteArray tagged;
    try {
        // Tagged in memory: the original file is only read.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(original.constData()), long(original.size()));
        if (!image.get())
            return QStringLiteral("not an image");
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        Exiv2::Value::AutoPtr version = Exiv2::Value::create(Exiv2::unsignedByte);
        version->read("2 3 0 0");
        exif["Exif.GPSInfo.GPSVersionID"].setValue(version.get());
        // The Ref tags carry the sign, and the rational tags get magnitudes only.
        exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string(tag.latitude < 0 ? "S" : "N");
        Exiv2::Value::AutoPtr lat = Exiv2::Value::create(Exiv2::unsignedRational);
        lat->read(sexagesimal(tag.latitude));
        exif["Exif.GPSInfo.GPSLatitude"].setValue(lat.get());
        exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string(tag.longitude < 0 ? "W" : "E");
        Exiv2::Value::AutoPtr lon = Exiv2::Value::create(Exiv2::unsignedRational);
        lon->read(sexagesimal(tag.longitude));
        exif["Exif.GPSInfo.GPSLongitude"].setValue(lon.get());
        if (tag.altitude && std::isfinite(*tag.altitude)) {
            Exiv2::Value::AutoPtr ref = Exiv2::Value::create(Exiv2::unsignedByte);
            // Altitude ref 1 marks a height below sea level; the value is the magnitude in
            // hundredths, so -12.34 m gives 1234/100.
            ref->read(*tag.altitude < 0 ? "1" : "0");
            exif["Exif.GPSInfo.GPSAltitudeRef"].setValue(ref.get());
            Exiv2::Value::AutoPtr alt = Exiv2::Value::create(Exiv2::unsignedRational);
            alt->read(std::to_string(std::lround(std::fabs(*tag.altitude) * 100)) + "/100");
            exif["Exif.GPSInfo.GPSAltitude"].setValue(alt.get());
        }
        if (tag.utcSeconds) {
            // The EXIF GPS time is UTC, so the already converted utcSeconds is split into hours,
            // minutes, seconds and a yyyy:MM:dd date.
            const QDateTime utc = QDateTime::fromSecsSinceEpoch(*tag.utcSeconds, Qt::UTC);
            Exiv2::Value::AutoPtr stamp = Exiv2::Value::create(Exiv2::unsignedRational);
            stamp->read(std::to_string(utc.time().hour()) + "/1 " +
                        std::to_string(utc.time().minute()) + "/1 " +
                        std::to_string(utc.time().second()) + "/1");
            exif["Exif.GPSInfo.GPSTimeStamp"].setValue(stamp.get());
            exif["Exif.GPSInfo.GPSDateStamp"] =
                utc.toString(QStringLiteral("yyyy:MM:dd")).toStdString();
        }
        exif["Exif.GPSInfo.GPSMapDatum"] = std::string("WGS-84");
        // writeMetadata writes into the image's in-memory io, which is then reopened and read in
        // full to get the tagged bytes.
        image->setExifData(exif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return QStringLiteral("the tagged image could not be read back");
        const Exiv2::DataBuf data = io.read(long(io.size()));
        io.close();
        // The DataBuf is copied into a QByteArray before the image goes out of scope.
        tagged = QByteArray(reinterpret_cast<const char*>(data.pData_), data.size_);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("the tags could not be written");
    }
    // Written beside the destination and renamed over it when complete.
    QSaveFile out(destination);
    // Any failure leaves an existing destination untouched, because QSaveFile replaces it only on
    // commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(tagged) != tagged.size() || !out.commit())
        return out.errorString();
    // An empty string means the copy was written.
    return {};
}

} // namespace trekora::tools
