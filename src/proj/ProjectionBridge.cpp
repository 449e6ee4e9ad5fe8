/*
 * Holds one PROJ context for the program. It converts coordinates between WGS 84
 * longitude/latitude and catalogue definitions, looks up areas of use and ESRI WKT, and identifies
 * WKT. Each method that uses the context calls ensureContext first: that creates the context once
 * and, whenever the data directory changes, drops every cache and points PROJ at that directory's
 * grids. transform takes a cached Transformation, keyed by direction and by the definition plus
 * any NAD27 grid clause. That Transformation is a written-out pipeline where directPipeline gives
 * one and PROJ's own search otherwise; points outside a pipeline's box go through the search.
 */
#include "proj/ProjectionBridge.h"

#include "core/AppPaths.h"
#include "proj/DirectPipeline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <proj.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace trekora {

namespace {

const QString kWgs84LongLat = QStringLiteral("+proj=latlong +datum=WGS84 +type=crs");
const QString kClosingGrid = QStringLiteral("ntv1_can.dat");
// The grid list's own default, used when the data directory has no list.
const QStringList kClassicNad27Grids = {QStringLiteral("stlrnc.dat"),
                                        QStringLiteral("stpaul.dat"),
                                        QStringLiteral("alaska.dat"),
                                        QStringLiteral("fl.dat"),
                                        QStringLiteral("hawaii.dat"),
                                        QStringLiteral("md.dat"),
                                        QStringLiteral("prvi.dat"),
                                        QStringLiteral("stgeorge.dat"),
                                        QStringLiteral("tn.dat"),
                                        QStringLiteral("wi.dat"),
                                        QStringLiteral("wo.dat"),
                                        QStringLiteral("conus.dat"),
                                        kClosingGrid};
// The status number of a definition PROJ cannot use.
constexpr int kErrorRejected = 5;
// A grid list is a short text file; refuse anything that is plainly not one.
constexpr qint64 kMaxGridListBytes = 64 * 1024;

QString nadDir() {
    return AppPaths::dataFile(QStringLiteral("proj/nad"));
}

QString asCrs(const QString& definition) {
    return definition.contains(QLatin1String("+type=crs"))
               ? definition
               : definition + QStringLiteral(" +type=crs");
}

// Fixed notation with ten decimals. A non-finite value gives an empty string, and a value too
// large for the 64-character buffer gives 0.
QString tenDecimals(double value) {
    if (!std::isfinite(value))
        return {};
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
    if (result.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// The folders PROJ searches: the data directory's grids first, then PROJ's
// own (proj.db and any installed grids).
QList<QByteArray> searchFolders() {
    // The data directory's nad folder is always first, so its grids are found before same-named
    // ones in PROJ's folders. Empty entries of PROJ's path are dropped.
    QList<QByteArray> paths{QFile::encodeName(nadDir())};
#ifdef _WIN32
    const char separator = ';';
#else
    const char separator = ':';
#endif
    for (const QByteArray& path : QByteArray(proj_info().searchpath).split(separator))
        if (!path.isEmpty())
            paths.append(path);
    return paths;
}

bool isNad83ShiftGrid(const QString& fileName) {
    static const QStringList kPrefixes{QStringLiteral("us_noaa_"), QStringLiteral("ca_nrc_"),
                                       QStringLiteral("nadcon5")};
    static const QStringList kNames{QStringLiteral("na83scrs.gsb"), QStringLiteral("nad83-98.gsb"),
                                    QStringLiteral("sk83-98.gsb"),  QStringLiteral("ab_csrs.dac"),
                                    QStringLiteral("abcsrsv4.gsb"), QStringLiteral("fl"),
                                    QStringLiteral("md"),           QStringLiteral("tn"),
                                    QStringLiteral("wi"),           QStringLiteral("wo")};
    // Names are compared in lower case. A name counts if it holds hpgn, equals one of the exact
    // names, or starts with a listed prefix.
    const QString name = fileName.toLower();
    if (name.contains(QLatin1String("hpgn")) || kNames.contains(name))
        return true;
    return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                       [&](const QString& prefix) { return name.startsWith(prefix); });
}

void run(PJ* p, double* x, double* y, std::size_t count) {
    // Coordinates are converted in place with a stride of one double and no z or t. PJ_FWD is
    // always used because the direction is fixed when the PJ is made: either a pipeline written
    // for that direction, or a search with source and target in that order.
    proj_trans_generic(p, PJ_FWD, x, sizeof(double), count, y, sizeof(double), count, nullptr, 0, 0,
                       nullptr, 0, 0);
    // Resetting the error number keeps one failed point from leaving an error on the PJ for the
    // next call; failed points show up as non-finite values instead.
    proj_errno_reset(p);
}

QStringList readGridList(const QString& path) {
    QFile file(path);
    // A missing or oversized list falls back to the classic default. A list that exists but is
    // empty gives no names, and so no grid clause.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxGridListBytes)
        return kClassicNad27Grids;
    QStringList names;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString name = QString::fromUtf8(raw).trimmed();
        // Plain file names only: a list entry must not reach outside the folder
        // or break the comma-separated clause.
        if (name.isEmpty() || name.startsWith(u'#') || name.contains(u'/') ||
            name.contains(u'\\') || name.contains(u',') || name.contains(u' ') ||
            name.startsWith(u'.'))
            continue;
        // Duplicates are dropped and the file's order is kept; that is the order in which the
        // grids appear in the clause.
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace

ProjectionBridge& ProjectionBridge::instance() {
    // A function-local static, made on first use and destroyed at exit. Its destructor frees every
    // cached PJ before the context.
    static ProjectionBridge bridge;
    return bridge;
}

// One (definition, direction): the written-out pipeline when there is one,
// PROJ's own search otherwise or for points outside the pipeline's box.
struct ProjectionBridge::Transformation {
    QString definition; // with its grid clause
    bool forward = true;
    // PJ objects owned here and freed in the destructor. Copying is deleted so that no two
    // Transformations free the same object; the caches share them through shared_ptr.
    PJ* direct = nullptr;
    // Set only with a direct pipeline that holds inside a box; points outside the box go through
    // searched.
    std::optional<GeographicBox> directWithin;
    // Made lazily: for a boxed direct pipeline, only once some point falls outside the box.
    PJ* searched = nullptr;

    Transformation() = default;
    Transformation(const Transformation&) = delete;
    Transformation& operator=(const Transformation&) = delete;
    ~Transformation() {
        proj_destroy(direct);
        proj_destroy(searched);
    }
};

ProjectionBridge::ProjectionBridge() = default;

ProjectionBridge::~ProjectionBridge() {
    // The caches go first because their Transformations call proj_destroy on objects made in this
    // context.
    reset();
    if (m_context)
        proj_context_destroy(m_context);
}

void ProjectionBridge::reset() {
    m_forward.clear();
    m_inverse.clear();
    m_nad27Grids.clear();
    m_gridsKnown = false;
    m_finerNad83Grids.reset();
    m_areas.clear();
    m_dataDir.clear();
}

void ProjectionBridge::ensureContext() {
    const QString dataDir = AppPaths::dataDir();
    // The data directory is compared on every call, so changing it discards the transformations,
    // grid lists and areas built for the old one.
    if (m_context && dataDir == m_dataDir)
        return;
    reset();
    m_dataDir = dataDir;
    if (!m_context) {
        m_context = proj_context_create();
        // Everything the program needs is on this machine.
        proj_context_set_enable_network(m_context, 0);
        proj_log_level(m_context, PJ_LOG_NONE);
    }
    const QList<QByteArray> paths = searchFolders();
    std::vector<const char*> raw;
    for (const QByteArray& path : paths)
        raw.push_back(path.constData());
    proj_context_set_search_paths(m_context, int(raw.size()), raw.data());
}

const QStringList& ProjectionBridge::installedNad27Grids() {
    // Read once per data directory. Only listed names that exist as files in the nad folder are
    // kept, in list order.
    if (!m_gridsKnown) {
        m_gridsKnown = true;
        const QDir dir(nadDir());
        for (const QString& name : readGridList(dir.filePath(QStringLiteral("nad27grids"))))
            if (QFileInfo(dir.filePath(name)).isFile())
                m_nad27Grids.append(name);
    }
    return m_nad27Grids;
}

QString ProjectionBridge::gridClause(const QString& definition) {
    // Only definitions whose text contains NAD27 get grids; the test is on the text alone and
    // needs no PROJ call.
    if (!definition.contains(QLatin1String("NAD27")))
        return {};
    ensureContext();
    const QStringList& grids = installedNad27Grids();
    if (grids.isEmpty())
        return {};
    // Each grid is marked optional with @, and the closing grid always ends the list. Example:
    // conus.dat and ntv1_can.dat installed give " +nadgrids=@conus.dat,@ntv1_can.dat".
    QString clause = QStringLiteral(" +nadgrids=");
    for (const QString& name : grids)
        if (name != kClosingGrid)
            clause += u'@' + name + u',';
    return clause + u'@' + kClosingGrid;
}

bool ProjectionBridge::finerNad83GridsInstalled() {
    // PROJ prefers a regional NAD83 shift to the null one wherever it has
    // the grid: the HARN grids (NOAA's, old and new names), NADCON5 and the
    // Canadian CSRS grids.
    if (!m_finerNad83Grids) {
        // Computed once per data directory, since reset clears it. The user-writable directory is
        // scanned as well, without being created. This needs m_context, which the calling
        // transform has already made.
        m_finerNad83Grids = false;
        QList<QByteArray> folders = searchFolders();
        folders.append(QByteArray(proj_context_get_user_writable_directory(m_context, false)));
        for (const QByteArray& folder : folders)
            for (const QString& name : QDir(QFile::decodeName(folder)).entryList(QDir::Files))
                if (isNad83ShiftGrid(name))
                    m_finerNad83Grids = true;
    }
    return *m_finerNad83Grids;
}

ProjectionBridge::Transformation*
ProjectionBridge::transformationFor(const QString& definition, bool forward, QString* error) {
    // The key is the definition with its grid clause, with one cache per direction.
    const QString full = definition + gridClause(definition);
    auto& cache = forward ? m_forward : m_inverse;
    if (auto found = cache.constFind(full); found != cache.cend())
        return found->get();
    auto t = std::make_shared<Transformation>();
    t->definition = full;
    t->forward = forward;
    // A grid clause rules out the written pipeline. A NAD83 pipeline with a box is also dropped
    // when finer NAD83 grids are installed, which leaves every point to the search.
    const auto direct = full == definition ? directPipeline(definition) : std::nullopt;
    if (direct && !(direct->validWithin && finerNad83GridsInstalled())) {
        const QByteArray text = (forward ? direct->forward : direct->inverse).toUtf8();
        // If PROJ cannot build the written pipeline, direct stays null and the search takes over.
        t->direct = proj_create(m_context, text.constData());
        t->directWithin = direct->validWithin;
    }
    // Whether PROJ can use the definition at all is its search's to say.
    if (!t->direct && !searched(*t, error))
        return nullptr;
    // Only usable transformations are cached, so a rejected definition is searched again on every
    // call.
    cache.insert(full, t);
    return t.get();
}

PJ* ProjectionBridge::searched(Transformation& t, QString* error) {
    if (t.searched)
        return t.searched;
    // Forward goes from WGS 84 to the definition, inverse the other way. A failure leaves searched
    // null and copies PROJ's error text into error when one is given.
    const QByteArray wgs84 = kWgs84LongLat.toUtf8();
    const QByteArray target = asCrs(t.definition).toUtf8();
    t.searched =
        t.forward
            ? proj_create_crs_to_crs(m_context, wgs84.constData(), target.constData(), nullptr)
            : proj_create_crs_to_crs(m_context, target.constData(), wgs84.constData(), nullptr);
    if (!t.searched && error)
        *error =
            QString::fromUtf8(proj_context_errno_string(m_context, proj_context_errno(m_context)));
    return t.searched;
}

void ProjectionBridge::runRegional(Transformation& t, double* x, double* y, std::size_t count) {
    // The inputs are copied first because run overwrites x and y; points outside the box are
    // redone from their original values.
    const std::vector<double> inX(x, x + count);
    const std::vector<double> inY(y, y + count);
    run(t.direct, x, y, count);
    // The WGS 84 side of each point decides: the input going forward, the
    // result coming back.
    const double* lon = t.forward ? inX.data() : x;
    const double* lat = t.forward ? inY.data() : y;
    std::vector<std::size_t> outside;
    // On the inverse, a point the direct pipeline failed on has a non-finite result that no box
    // contains, so it is redone through the search too.
    for (std::size_t i = 0; i < count; ++i)
        if (!t.directWithin->contains(lon[i], lat[i]))
            outside.push_back(i);
    if (outside.empty())
        return;
    std::vector<double> redoX, redoY;
    for (std::size_t i : outside) {
        redoX.push_back(inX[i]);
        redoY.push_back(inY[i]);
    }
    PJ* p = searched(t, nullptr);
    if (p)
        run(p, redoX.data(), redoY.data(), redoX.size());
    // Without a search, points outside the box get HUGE_VAL in both halves, the same as any other
    // failure.
    for (std::size_t k = 0; k < outside.size(); ++k) {
        x[outside[k]] = p ? redoX[k] : HUGE_VAL;
        y[outside[k]] = p ? redoY[k] : HUGE_VAL;
    }
}

bool ProjectionBridge::transform(const QString& definition, bool forward, double* x, double* y,
                                 std::size_t count, QString* error) {
    ensureContext();
    Transformation* t = transformationFor(definition, forward, error);
    if (!t)
        return false;
    // A count of zero only builds or finds the transformation; callers use this to test a
    // definition before converting.
    if (count == 0)
        return true;
    clearVectorState();
    if (t->direct && t->directWithin)
        runRegional(*t, x, y, count);
    else
        run(t->direct ? t->direct : t->searched, x, y, count);
    for (std::size_t i = 0; i < count; ++i) {
        // Both halves of a failed point are marked, so no caller can take
        // one of them for a coordinate.
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            x[i] = HUGE_VAL;
            y[i] = HUGE_VAL;
        }
    }
    return true;
}

// On x86-64 with AVX, vzeroupper clears the upper halves of the vector registers so that following
// SSE code avoids the AVX-to-SSE transition cost. Elsewhere this does nothing, and the CPU check
// runs only once.
void ProjectionBridge::clearVectorState() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        __asm__ volatile("vzeroupper" ::: "memory");
#endif
}

QString ProjectionBridge::esriWkt(const QString& catalogueName, const QString& code) {
    ensureContext();
    // Any catalogue name other than esri, in any letter case, is looked up as EPSG.
    const QByteArray authority =
        catalogueName.compare(QLatin1String("esri"), Qt::CaseInsensitive) == 0 ? QByteArray("ESRI")
                                                                               : QByteArray("EPSG");
    const QByteArray codeText = code.toUtf8();
    PJ* crs = proj_create_from_database(m_context, authority.constData(), codeText.constData(),
                                        PJ_CATEGORY_CRS, 0, nullptr);
    if (!crs)
        return {};
    // WKT1 in ESRI's dialect, on one line. An unknown code or a failed export gives an empty
    // string, and nothing is cached here.
    const char* const options[] = {"MULTILINE=NO", nullptr};
    const char* wkt = proj_as_wkt(m_context, crs, PJ_WKT1_ESRI, options);
    QString text = wkt ? QString::fromUtf8(wkt) : QString();
    proj_destroy(crs);
    return text;
}

namespace {

QByteArray authorityOf(const QString& catalogueName) {
    return catalogueName.compare(QLatin1String("esri"), Qt::CaseInsensitive) == 0
               ? QByteArray("ESRI")
               : QByteArray("EPSG");
}

} // namespace

std::optional<CrsArea> ProjectionBridge::areaOfUse(const QString& catalogueName,
                                                   const QString& code) {
    const QByteArray authority = authorityOf(catalogueName);
    const QString key = QString::fromLatin1(authority) + u':' + code;
    // Hits and misses are both cached under AUTH:code, so an unknown code asks the database only
    // once.
    if (const auto known = m_areas.constFind(key); known != m_areas.constEnd())
        return *known;
    ensureContext();
    const QByteArray codeText = code.toUtf8();
    PJ* crs = proj_create_from_database(m_context, authority.constData(), codeText.constData(),
                                        PJ_CATEGORY_CRS, 0, nullptr);
    std::optional<CrsArea> result;
    if (crs) {
        CrsArea found;
        if (const char* name = proj_get_name(crs))
            found.name = QString::fromUtf8(name);
        LonLatBox box;
        // PROJ gives -1000 for every bound it does not know.
        if (proj_get_area_of_use(m_context, crs, &box.west, &box.south, &box.east, &box.north,
                                 nullptr) &&
            box.west > -1000)
            found.area = box;
        // A system found without an area still gives its name with no area, and adviseOnExtent
        // takes that as fitting anything.
        result = found;
        proj_destroy(crs);
    }
    m_areas.insert(key, result);
    return result;
}

namespace {

// The most confident candidate of `authority`, or an empty code.
std::pair<QString, int> bestMatch(pj_ctx* context, PJ* crs, const char* authority) {
    int* confidence = nullptr;
    PJ_OBJ_LIST* matches = proj_identify(context, crs, authority, nullptr, &confidence);
    std::pair<QString, int> best{QString(), 0};
    const int count = matches ? proj_list_get_count(matches) : 0;
    // Only a strictly higher confidence replaces the best so far, so among equal candidates the
    // first listed is kept. Candidates without a code are passed over, and no matches give an
    // empty code and 0.
    for (int i = 0; i < count; ++i) {
        if (confidence[i] <= best.second)
            continue;
        PJ* candidate = proj_list_get(context, matches, i);
        const char* code = candidate ? proj_get_id_code(candidate, 0) : nullptr;
        if (code)
            best = {QString::fromUtf8(code), confidence[i]};
        proj_destroy(candidate);
    }
    proj_int_list_destroy(confidence);
    proj_list_destroy(matches);
    return best;
}

} // namespace

IdentifiedCrs ProjectionBridge::identifyCrs(const QString& wkt) {
    constexpr int kEnoughConfidence = 70;
    ensureContext();
    IdentifiedCrs result;
    const QByteArray text = wkt.trimmed().toUtf8();
    PJ* crs = text.isEmpty() ? nullptr : proj_create(m_context, text.constData());
    if (!crs)
        return result;
    const PJ_TYPE type = proj_get_type(crs);
    // Only projected, 2D or 3D geographic and bound CRSs are accepted; anything else returns
    // unreadable.
    if (type != PJ_TYPE_PROJECTED_CRS && type != PJ_TYPE_GEOGRAPHIC_2D_CRS &&
        type != PJ_TYPE_GEOGRAPHIC_3D_CRS && type != PJ_TYPE_BOUND_CRS) {
        proj_destroy(crs);
        return result;
    }
    result.readable = true;
    if (const char* name = proj_get_name(crs))
        result.name = QString::fromUtf8(name);
    if (const char* definition = proj_as_proj_string(m_context, crs, PJ_PROJ_4, nullptr))
        result.definition = QString::fromUtf8(definition).remove(QStringLiteral(" +type=crs"));
    // EPSG is tried before ESRI, and the first one with confidence 70 or more wins. Example: EPSG
    // at 50 and ESRI at 90 gives the ESRI code.
    for (const char* authority : {"EPSG", "ESRI"}) {
        const auto [code, confidence] = bestMatch(m_context, crs, authority);
        if (!code.isEmpty() && confidence >= kEnoughConfidence) {
            result.authority = QString::fromLatin1(authority);
            result.code = code;
            break;
        }
    }
    proj_destroy(crs);
    // Neither identified nor expressible in PROJ parameters: not usable.
    result.readable = !result.code.isEmpty() || !result.definition.isEmpty();
    return result;
}

ProjectedPoints Project_Points(const std::vector<double>& x, const std::vector<double>& y,
                               const QString& definition, bool forward) {
    // A failure answers with one 0 per axis and a failure status that carries kErrorRejected and
    // names the definition.
    ProjectedPoints failed{{QStringLiteral("0")}, {QStringLiteral("0")}, {}};
    failed.status =
        ProjectionStatus::failure(kErrorRejected, QStringLiteral("Project_Points"), definition);
    if (x.size() != y.size())
        return failed;
    std::vector<double> xs = x;
    std::vector<double> ys = y;
    if (!ProjectionBridge::instance().transform(definition, forward, xs.data(), ys.data(),
                                                xs.size()))
        return failed;
    ProjectedPoints result;
    result.x.reserve(qsizetype(xs.size()));
    result.y.reserve(qsizetype(ys.size()));
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // A point that failed holds HUGE_VAL in both halves, which tenDecimals turns into an empty
        // string.
        result.x.append(tenDecimals(xs[i]));
        result.y.append(tenDecimals(ys[i]));
    }
    return result;
}

} // namespace trekora
