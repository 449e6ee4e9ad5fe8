#pragma once

#include "tools/CepStatistics.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace trekora::tools {

// The results text of the CEP calculator. Numbers follow `locale` (six
// decimals for positions and deviations, two for metres, with the locale's
// digit grouping); lines end in CR LF. After the CEP lines come the
// horizontal RMS error and 2DRMS that accuracy tests quote beside CEP.
QString CepReportText(const CepResult& result, const QString& dateTimeText,
                      const QLocale& locale = QLocale());

// The date and time in the locale's general form: short date and the time
// with seconds ("12/13/2026 9:15:43 AM").
QString GeneralDateText(const QDateTime& when, const QLocale& locale = QLocale());

} // namespace trekora::tools
