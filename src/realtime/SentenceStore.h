#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The fields of NMEA sentences collected between two logged rows, under the
// keys of the real-time row (lat, lat_dir, alt, pdop, datum, ...). Each
// stored field replaces the older value under its key; a value such as the
// depth or the datum, once received, is reused until a row is logged.

namespace trekora::realtime {

class SentenceStore {
public:
    // Stores the fields of one sentence, split at ",", by its name in field 0
    // ("$GPGGA", "$GPRMC", "$PGRMZ", ...); other sentences store nothing.
    // Fields the sentence lacks are skipped.
    void store(const QStringList& fields);

    bool contains(const QString& key) const { return m_values.contains(key); }
    // The stored text; a stored number in general number format; empty when absent.
    QString text(const QString& key) const;
    // The stored number, or the leading number of the stored text; 0 when absent.
    double number(const QString& key) const;
    void clear() { m_values.clear(); }
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    struct Value {
        bool isNumber = false;
        double number = 0;
        QString text;
    };
    void storeText(const QStringList& fields, int index, const QString& key,
                   bool beforeStar = false);
    void storeNumber(const QStringList& fields, int index, const QString& key, double divisor = 1);

    QHash<QString, Value> m_values;
};

} // namespace trekora::realtime
