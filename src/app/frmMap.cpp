/*
 * The program's own map window: a layer list beside a canvas that draws the shared MapModel. Model
 * changes arrive through onChange in onModelChange. That method passes them to the canvas,
 * rebuilds the list and updates the rotation box. Edits in the list and the spin box travel the
 * other way into the model. Equality checks and signal blockers keep those two directions from
 * feeding each other. Layers come from shapefiles or GeoPackages, and the Identify tool opens a
 * feature's hot-link file. The view is written to the "map" settings section on every close. It is
 * read back on show while no view has been placed yet, and only if it was saved under the same
 * coordinate system.
 */
#include "app/frmMap.h"

#include "app/map/MapLayerReader.h"
#include "core/Settings.h"
#include "core/UserInteraction.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace trekora {

namespace {

// The settings section that saveView and restoreView share.
const QString kSection = QStringLiteral("map");

// A non-modal viewer that deletes itself on close. The image is scaled to fit 800×600 with its
// aspect kept: 1600×900 becomes 800×450. setAutoTransform applies the file's orientation metadata
// before scaling.
void showPicture(const QString& path, QWidget* parent) {
    auto* viewer = new QDialog(parent);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(QFileInfo(path).fileName());
    auto* label = new QLabel(viewer);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    label->setPixmap(QPixmap::fromImage(
        picture.scaled(800, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    auto* layout = new QVBoxLayout(viewer);
    layout->addWidget(label);
    viewer->show();
}

// True when QImageReader recognises an image format for the file.
bool isPicture(const QString& path) {
    return !QImageReader::imageFormat(path).isEmpty();
}

} // namespace

frmMap::frmMap(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMap"));
    setWindowTitle(QStringLiteral("Map"));
    setWindowFlag(Qt::Window);
    // The coordinate system is fixed to the projection current when the window is built; saveView
    // and restoreView compare against its label.
    m_model.setSystem(map::MapSystem::currentProjection());
    m_canvas = new map::MapCanvas(m_model, this);
    lstLayers = new QListWidget(this);
    lstLayers->setObjectName(QStringLiteral("lstLayers"));
    auto* splitter = new QSplitter(this);
    splitter->addWidget(lstLayers);
    splitter->addWidget(m_canvas);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 640});
    setCentralWidget(splitter);
    lblPosition = new QLabel(this);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    statusBar()->addWidget(lblPosition, 1);
    buildTools();
    resize(820, 600);

    // Set only once the canvas, list and spin box exist, because onModelChange uses all three.
    m_model.onChange = [this](map::MapChange change) { onModelChange(change); };
    openHotlink = [this](const QString& path) {
        if (isPicture(path))
            showPicture(path, this);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    connect(m_canvas, &map::MapCanvas::cursorMoved, this, &frmMap::showCursor);
    connect(m_canvas, &map::MapCanvas::identifyRequested, this, &frmMap::identifyAt);
    // The row check skips a redundant setSelectedLayer when the list is only following the model.
    connect(lstLayers, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != m_model.selectedLayer())
            m_model.setSelectedLayer(row);
    });
    connect(lstLayers, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (map::MapLayer* layer = m_model.layer(lstLayers->row(item))) {
            // The layer is changed in place and only the canvas is told. onModelChange is not
            // called, so the list is not rebuilt under the item being edited.
            layer->visible = item->checkState() == Qt::Checked;
            m_canvas->modelChanged(map::MapChange::View);
        }
    });
}

frmMap::~frmMap() {
    // Cleared so nothing the model does while it is destroyed, after this body, can call back into
    // a half-torn-down window.
    m_model.onChange = nullptr;
}

void frmMap::buildTools() {
    auto* tools = addToolBar(QStringLiteral("Map Tools"));
    tools->setObjectName(QStringLiteral("tlbMap"));
    mnuAddLayer =
        tools->addAction(QStringLiteral("Add Layer..."), this, &frmMap::mnuAddLayer_Click);
    mnuRemoveLayer =
        tools->addAction(QStringLiteral("Remove Layer"), this, &frmMap::mnuRemoveLayer_Click);
    mnuFullExtent = tools->addAction(QStringLiteral("Full Extent"), this,
                                     [this] { m_model.zoomToFullExtent(); });
    tools->addSeparator();
    // The group makes the five tools exclusive: checking one unchecks the rest.
    auto* group = new QActionGroup(this);
    const auto toolAction = [&](const QString& caption, map::MapTool tool) {
        QAction* action =
            tools->addAction(caption, this, [this, tool] { m_canvas->setTool(tool); });
        action->setCheckable(true);
        group->addAction(action);
        return action;
    };
    mnuPan = toolAction(QStringLiteral("Pan"), map::MapTool::Pan);
    mnuZoomIn = toolAction(QStringLiteral("Zoom In"), map::MapTool::ZoomIn);
    mnuZoomOut = toolAction(QStringLiteral("Zoom Out"), map::MapTool::ZoomOut);
    mnuSelect = toolAction(QStringLiteral("Select"), map::MapTool::Select);
    mnuIdentify = toolAction(QStringLiteral("Identify"), map::MapTool::Identify);
    // The checked action and the canvas tool are set together, so the toolbar matches the canvas
    // from the start.
    mnuPan->setChecked(true);
    m_canvas->setTool(map::MapTool::Pan);
    tools->addSeparator();
    tools->addWidget(new QLabel(QStringLiteral("Rotation "), this));
    spnRotation = new QDoubleSpinBox(this);
    spnRotation->setObjectName(QStringLiteral("spnRotation"));
    // With wrapping, stepping past 360 continues from -360.
    spnRotation->setRange(-360, 360);
    spnRotation->setDecimals(1);
    spnRotation->setWrapping(true);
    tools->addWidget(spnRotation);
    connect(spnRotation, &QDoubleSpinBox::valueChanged, this, [this](double degrees) {
        // Skips values the model already has, such as those onModelChange writes back.
        if (degrees != m_model.view().rotation())
            m_model.setRotation(degrees);
    });
}

bool frmMap::addLayerFile(const QString& path) {
    map::LayerRead read;
    // The suffix alone picks the reader, compared without regard to case: "MAP.GPKG" is read as a
    // GeoPackage. Every other suffix goes to the shapefile reader.
    if (QFileInfo(path).suffix().compare(QLatin1String("gpkg"), Qt::CaseInsensitive) == 0) {
        QString error;
        const auto classes = map::geoPackageClasses(path, &error);
        QString name = classes.empty() ? QString() : classes.front().name;
        // With several classes the user is asked, with the first class offered. An empty answer
        // cancels quietly, with no message.
        if (classes.size() > 1) {
            QStringList names;
            for (const auto& c : classes)
                names << c.name;
            name = userInteraction().inputText(
                QStringLiteral("Feature class (%1):").arg(names.join(QStringLiteral(", "))),
                QStringLiteral("Add Layer"), name);
            if (name.isEmpty())
                return false;
        }
        // An empty class list that comes with an error is reported as it stands. An empty list
        // with no error still tries readGeoPackageLayer with an empty name.
        read = classes.empty() && !error.isEmpty() ? map::LayerRead{std::nullopt, error}
                                                   : map::readGeoPackageLayer(path, name);
    } else {
        read = map::readShapefileLayer(path);
    }
    QString error = read.error;
    // Taken before the add, so the first layer of an empty map zooms the view to its extent,
    // unless a restored view was already placed.
    const bool first = m_model.layers().empty();
    if (read.layer && m_model.addLayer(std::move(*read.layer), &error) >= 0) {
        if (first && !m_viewPlaced)
            m_model.zoomToFullExtent();
        return true;
    }
    // The message carries either the reader's error or the one addLayer writes into error.
    userInteraction().message(error, QStringLiteral("Add Layer"), Buttons::Ok, Icon::Warning);
    return false;
}

void frmMap::mnuAddLayer_Click() {
    FileRequest request;
    request.title = QStringLiteral("Add Layer");
    // Filter pairs are written "caption|pattern" and joined by "|".
    request.filter = QStringLiteral("Shapefile (*.shp)|*.shp|GeoPackage (*.gpkg)|*.gpkg");
    const FileChoice choice = userInteraction().openFile(request);
    if (!choice.path.isEmpty())
        addLayerFile(choice.path);
}

void frmMap::mnuRemoveLayer_Click() {
    // With no layer selected this passes the selection value as it stands, -1 included.
    m_model.removeLayer(m_model.selectedLayer());
}

void frmMap::identifyAt(QPointF mapPoint) {
    const double tolerance = m_canvas->tolerance();
    // The selected layer first, then the others from the top.
    std::vector<int> order;
    // With three layers and layer 0 selected, the order is 0, 2, 1.
    if (m_model.selectedLayer() >= 0)
        order.push_back(m_model.selectedLayer());
    for (int i = static_cast<int>(m_model.layers().size()) - 1; i >= 0; --i)
        if (i != m_model.selectedLayer())
            order.push_back(i);
    for (int i : order) {
        const map::MapLayer& layer = m_model.layers()[static_cast<std::size_t>(i)];
        const int field = layer.hotlinkField();
        // Hidden layers and layers without a hot-link field are passed over.
        if (!layer.visible || field < 0)
            continue;
        const int hit = layer.featureAt(mapPoint, tolerance);
        if (hit < 0)
            continue;
        const QStringList& values = layer.features()[static_cast<std::size_t>(hit)].values;
        // A field index past the feature's values gives an empty name.
        const QString file = field < values.size() ? values[field].trimmed() : QString();
        if (!file.isEmpty() && openHotlink)
            openHotlink(file);
        // The search stops at the first layer with a hit, even when its hot-link value is empty.
        return;
    }
}

QString frmMap::positionText(QPointF p) const {
    // The map coordinates use three decimals, for example "X: 1.000  Y: 2.000". The latitude (y)
    // and longitude (x) use six decimals and appear only when toLongLat can convert the point.
    QString text = QStringLiteral("X: %1  Y: %2").arg(p.x(), 0, 'f', 3).arg(p.y(), 0, 'f', 3);
    if (const auto ll = map::toLongLat(p, m_model.system()))
        text +=
            QStringLiteral("    Lat: %1  Long: %2").arg(ll->y(), 0, 'f', 6).arg(ll->x(), 0, 'f', 6);
    return text;
}

void frmMap::showCursor(std::optional<QPointF> mapPoint) {
    lblPosition->setText(mapPoint ? positionText(*mapPoint) : QString());
}

void frmMap::fillLayerList() {
    // With signals blocked, clearing and checking items does not fire itemChanged or
    // currentRowChanged back into the model.
    const QSignalBlocker block(lstLayers);
    lstLayers->clear();
    for (const map::MapLayer& layer : m_model.layers()) {
        auto* item = new QListWidgetItem(layer.name, lstLayers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(layer.visible ? Qt::Checked : Qt::Unchecked);
    }
    lstLayers->setCurrentRow(m_model.selectedLayer());
}

void frmMap::onModelChange(map::MapChange change) {
    m_canvas->modelChanged(change);
    if (change == map::MapChange::Layers || change == map::MapChange::Selection)
        fillLayerList();
    // The box is written only when it differs, with signals blocked so the change does not return
    // to setRotation.
    if (change == map::MapChange::View && spnRotation->value() != m_model.view().rotation()) {
        const QSignalBlocker block(spnRotation);
        spnRotation->setValue(m_model.view().rotation());
    }
}

void frmMap::saveView() const {
    const map::MapView& view = m_model.view();
    // 17 significant digits write a double that reads back exactly.
    Settings::set(kSection, QStringLiteral("centerx"), QString::number(view.centre().x(), 'g', 17));
    Settings::set(kSection, QStringLiteral("centery"), QString::number(view.centre().y(), 'g', 17));
    Settings::set(kSection, QStringLiteral("scale"),
                  QString::number(view.unitsPerPixel(), 'g', 17));
    Settings::set(kSection, QStringLiteral("rotation"), QString::number(view.rotation(), 'g', 17));
    Settings::set(kSection, QStringLiteral("system"), m_model.system().label);
}

bool frmMap::restoreView() {
    // A view saved in another coordinate system would show the wrong place.
    if (Settings::get(kSection, QStringLiteral("system")) != m_model.system().label)
        return false;
    bool okX = false, okY = false, okS = false, okR = false;
    const double x = Settings::get(kSection, QStringLiteral("centerx")).toDouble(&okX);
    const double y = Settings::get(kSection, QStringLiteral("centery")).toDouble(&okY);
    const double s = Settings::get(kSection, QStringLiteral("scale")).toDouble(&okS);
    const double r = Settings::get(kSection, QStringLiteral("rotation")).toDouble(&okR);
    // The scale must be positive, which also rejects NaN. A rotation that is missing or not finite
    // falls back to 0 and does not reject the view.
    if (!okX || !okY || !okS || !(s > 0) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    m_model.view().setCentre(QPointF(x, y));
    m_model.view().setUnitsPerPixel(s);
    m_model.setRotation(okR && std::isfinite(r) ? r : 0);
    // Once set, later shows do not restore again, and the first added layer does not zoom to full
    // extent.
    m_viewPlaced = true;
    return true;
}

void frmMap::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_viewPlaced)
        restoreView();
}

void frmMap::closeEvent(QCloseEvent* event) {
    // Saved on every close, before the closed signal reaches the host.
    saveView();
    QMainWindow::closeEvent(event);
    emit closed();
}

} // namespace trekora
