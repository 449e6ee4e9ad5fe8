#pragma once

#include <QString>
#include <array>
#include <functional>
#include <vector>

// Accuracy statistics over repeated fixes of one spot: mean position,
// sample standard deviations, and the circular error of probability (CEP)
// at 50, 90, 95 and 98 percent around a reference point.
namespace trekora::tools {

// One fix: WGS 84 longitude/latitude in degrees, projected x/y.
struct Fix {
    double lon = 0, lat = 0, x = 0, y = 0;
};

// The point the errors are measured from.
struct ReferencePoint {
    double lon = 0, lat = 0, x = 0, y = 0;
};

// The CEP levels in report order, and their keys in the plot collection.
inline constexpr std::array<double, 4> kCepLevels{0.5, 0.9, 0.95, 0.98};
inline constexpr std::array<const char*, 4> kCepKeys{"50", "90", "95", "98"};

struct Scatter {
    int count = 0;
    Fix mean;
    Fix deviation; // sample standard deviations (n - 1); 0 for a single fix
};

struct CepResult {
    Scatter scatter;
    ReferencePoint reference;
    std::array<double, 4> cep{}; // metres, in kCepLevels order
    double rms = 0;              // horizontal RMS error around the reference, metres
    double drms2 = 0;            // 2DRMS: twice the RMS error
};

// Called now and then with a progress text ("Calculating Distances: 1200").
using ProgressText = std::function<void(const QString&)>;

// Means and sample standard deviations of the four quantities.
Scatter MeanAndDeviation(const std::vector<Fix>& fixes, const ProgressText& progress = {});

// Great-circle distance in metres from the reference to every fix, in fix order.
std::vector<double> DistancesFrom(const ReferencePoint& reference, const std::vector<Fix>& fixes,
                                  const ProgressText& progress = {});

// The index of the p-th percentile in an ascending array whose upper bound
// is `upper`: upper × p rounded to the nearest integer, halves to even.
int PercentileIndex(int upper, double p);

// The whole calculation over at least one fix. The distances are sorted
// with std::sort (ascending, as the classic bubble sort orders them).
CepResult CalculateCep(const std::vector<Fix>& fixes, const ReferencePoint& reference,
                       const ProgressText& progress = {});
// The reference point of the "Average XY" option: the means.
ReferencePoint AverageReference(const Scatter& scatter);

// The classic in-place bubble sort: each pass ends at the last swap of the
// pass before. Kept to measure against; the calculator uses std::sort.
void BubbleSort(std::vector<double>& values, bool descending = false);

} // namespace trekora::tools
