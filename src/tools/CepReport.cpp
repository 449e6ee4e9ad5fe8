/*
 * Builds the CEP results text and the date/time text that the caller puts at its head.
 * CepReportText lays out the means, the deviations, the four CEP radii and RMS/2DRMS in a fixed
 * order, using n6 and n2 for the numbers. GeneralDateText builds its format from the locale's own
 * short date and long time patterns. The caller passes the date text in, so the two functions are
 * used together but do not call each other.
 */
#include "tools/CepReport.h"

namespace trekora::tools {

namespace {

const QString kLine = QStringLiteral("\r\n");

QString n6(const QLocale& locale, double v) {
    return locale.toString(v, 'f', 6);
}
QString n2(const QLocale& locale, double v) {
    return locale.toString(v, 'f', 2);
}

} // namespace

QString CepReportText(const CepResult& r, const QString& dateTimeText, const QLocale& locale) {
    const Fix& mean = r.scatter.mean;
    const Fix& sd = r.scatter.deviation;
    QString t;
    t += QStringLiteral("RESULTS: ") + dateTimeText + kLine + kLine;
    t += QStringLiteral("MEAN XY: ") + n6(locale, mean.lon) + QStringLiteral(", ") +
         n6(locale, mean.lat) + kLine;
    t += QStringLiteral("         ") + n6(locale, mean.x) + QStringLiteral(", ") +
         n6(locale, mean.y) + kLine + kLine;
    t += QStringLiteral("SD: ") + n6(locale, sd.lon) + QStringLiteral(", ") + n6(locale, sd.lat) +
         kLine;
    t += QStringLiteral("    ") + n6(locale, sd.x) + QStringLiteral(", ") + n6(locale, sd.y) +
         kLine + kLine;
    t += QStringLiteral("Circular Error of Probabilities (CEP) in Meters:") + kLine;
    for (size_t i = 0; i < kCepKeys.size(); ++i) {
        t += QStringLiteral("    ") + QLatin1String(kCepKeys[i]) + QStringLiteral("% = ") +
             n2(locale, r.cep[i]);
        // Line breaks go only between the CEP lines; the heading below adds two, which leaves one
        // blank line after the 98% line.
        if (i + 1 < kCepKeys.size())
            t += kLine;
    }
    t += kLine + kLine + QStringLiteral("Horizontal Accuracy in Meters:") + kLine;
    t += QStringLiteral("    RMS   = ") + n2(locale, r.rms) + kLine;
    // The report ends without a line end after its last line.
    t += QStringLiteral("    2DRMS = ") + n2(locale, r.drms2);
    return t;
}

QString GeneralDateText(const QDateTime& when, const QLocale& locale) {
    QString time = locale.timeFormat(QLocale::LongFormat);
    // The long form ends in the time zone; the general form has none.
    time.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    // The general form writes the year in full.
    QString date = locale.dateFormat(QLocale::ShortFormat);
    // yy becomes yyyy only when the pattern has no four-digit year, so dd/MM/yy becomes
    // dd/MM/yyyy.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // The time pattern is trimmed because removing the zone letter can leave a space at either
    // end.
    return locale.toString(when.date(), date) + QLatin1Char(' ') +
           locale.toString(when.time(), time.trimmed());
}

} // namespace trekora::tools
