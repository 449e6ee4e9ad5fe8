/*
 * Computes the accuracy statistics for a list of fixes. CalculateCep runs MeanAndDeviation, then
 * DistancesFrom against the reference. It sorts the distances, takes each CEP radius at the
 * PercentileIndex of its level, and then takes the RMS of the same distances. ProgressPace
 * throttles the progress callback inside each loop, so long runs report progress without a repaint
 * per row. BubbleSort stands apart and is not called by the calculation.
 */
#include "tools/CepStatistics.h"

#include "core/TextConventions.h"
#include "realtime/Geodesy.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

namespace trekora::tools {

namespace {

// Progress texts are shown for the first row of a stage and then at most
// every few hundredths of a second: one text per row would cost a repaint
// per row.
class ProgressPace {
public:
    ProgressPace(const ProgressText& sink, QString label)
        : m_sink(sink), m_label(std::move(label)) {}
    void at(int count) {
        // With no callback set, the pacing work is skipped entirely.
        if (!m_sink)
            return;
        // Count 0 always reports, so each stage shows its start; after that a text goes out only
        // once 40 ms have passed since the last one.
        if (count == 0 || !m_clock.isValid() || m_clock.elapsed() >= kIntervalMs) {
            m_clock.start();
            m_sink(m_label + QString::number(count));
        }
    }

private:
    static constexpr qint64 kIntervalMs = 40;
    // This is a reference to the caller's callback, so the ProgressText must outlive the pacer.
    const ProgressText& m_sink;
    QString m_label;
    QElapsedTimer m_clock;
};

} // namespace

Scatter MeanAndDeviation(const std::vector<Fix>& fixes, const ProgressText& progress) {
    Scatter s;
    Fix sum;
    ProgressPace sums(progress, QStringLiteral("Finding Min/Max/Sum of XY: "));
    for (const Fix& f : fixes) {
        sums.at(s.count);
        sum.lon += f.lon;
        sum.lat += f.lat;
        sum.x += f.x;
        sum.y += f.y;
        ++s.count;
    }
    // An empty list returns count 0 with zero means and deviations, before any division by n.
    if (s.count == 0)
        return s;
    const double n = s.count;
    s.mean = {sum.lon / n, sum.lat / n, sum.x / n, sum.y / n};

    Fix squares;
    ProgressPace sumsOfSquares(progress, QStringLiteral("Calculating Sum of Squares: "));
    int k = 0;
    for (const Fix& f : fixes) {
        sumsOfSquares.at(k++);
        squares.lon += (s.mean.lon - f.lon) * (s.mean.lon - f.lon);
        squares.lat += (s.mean.lat - f.lat) * (s.mean.lat - f.lat);
        squares.x += (s.mean.x - f.x) * (s.mean.x - f.x);
        squares.y += (s.mean.y - f.y) * (s.mean.y - f.y);
    }
    // Dividing by n - 1 gives the sample deviation; with one fix the deviations stay 0.
    if (s.count > 1) {
        const double d = n - 1;
        s.deviation = {std::sqrt(squares.lon / d), std::sqrt(squares.lat / d),
                       std::sqrt(squares.x / d), std::sqrt(squares.y / d)};
    }
    return s;
}

std::vector<double> DistancesFrom(const ReferencePoint& reference, const std::vector<Fix>& fixes,
                                  const ProgressText& progress) {
    std::vector<double> out;
    out.reserve(fixes.size());
    ProgressPace pace(progress, QStringLiteral("Calculating Distances: "));
    const QString kilometres = QStringLiteral("k");
    for (const Fix& f : fixes) {
        pace.at(int(out.size()));
        // The distance is requested with the unit text "k" and multiplied by 1000 to give metres.
        out.push_back(
            realtime::Calculate_Distance(reference.lon, reference.lat, f.lon, f.lat, kilometres) *
            1000);
    }
    return out;
}

int PercentileIndex(int upper, double p) {
    return int(text::roundHalfEven(upper * p));
}

ReferencePoint AverageReference(const Scatter& scatter) {
    return {scatter.mean.lon, scatter.mean.lat, scatter.mean.x, scatter.mean.y};
}

CepResult CalculateCep(const std::vector<Fix>& fixes, const ReferencePoint& reference,
                       const ProgressText& progress) {
    CepResult r;
    r.scatter = MeanAndDeviation(fixes, progress);
    r.reference = reference;
    std::vector<double> d = DistancesFrom(reference, fixes, progress);
    if (d.empty())
        return r;
    if (progress)
        progress(QStringLiteral("Sorting Distances: ") + QString::number(d.size()));
    std::sort(d.begin(), d.end());
    // For 21 distances upper is 20, so 50% takes index 10, 90% takes 18, 95% takes 19 and 98%
    // rounds 19.6 to 20.
    const int upper = int(d.size()) - 1;
    for (size_t i = 0; i < kCepLevels.size(); ++i)
        r.cep[i] = d[size_t(PercentileIndex(upper, kCepLevels[i]))];
    double squares = 0;
    for (double v : d)
        squares += v * v;
    // The RMS is taken over distances from the reference, not from the mean.
    r.rms = std::sqrt(squares / double(d.size()));
    r.drms2 = 2 * r.rms;
    return r;
}

void BubbleSort(std::vector<double>& values, bool descending) {
    if (values.size() < 2)
        return;
    size_t end = values.size() - 1; // the pass compares i and i+1 for i < end
    while (true) {
        size_t lastSwap = 0;
        bool swapped = false;
        for (size_t i = 0; i < end; ++i) {
            if ((values[i] > values[i + 1]) != descending) {
                std::swap(values[i], values[i + 1]);
                lastSwap = i;
                swapped = true;
            }
        }
        // Everything past the last swap is already in order, so the next pass stops there; a last
        // swap at index 0 leaves nothing more to sort.
        if (!swapped || lastSwap == 0)
            return;
        end = lastSwap;
    }
}

} // namespace trekora::tools
