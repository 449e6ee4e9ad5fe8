#pragma once

#include "realtime/LayerKinds.h"
#include "realtime/LiveRow.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

// The logging layers of the real-time window, without the window: a point,
// a line and a polygon shapefile, each loaded or not, each Recording, Paused
// or Stopped on its own. Accepted live positions are written at once as
// points, or collected as line and polygon vertices until Stop.
//
// Every point is on disk when Record_Point or Save_Point returns: the .shp,
// .shx and .dbf are written through and their headers count the new record,
// so a program killed the next moment leaves layers that hold every point it
// logged.
//
// Errors: loading reports failures in the program's error box (LogPrompts)
// and returns false; writing points, lines and polygons fails silently, as a
// live stream cannot stop for a question, and always cleans up (flags reset,
// vertex list emptied).

namespace trekora {
class GpsTable;
}

namespace trekora::realtime {

class LogPrompts;
class RealTimeHosts;

class RealTimeLog {
public:
    // A collected vertex: the table row it was recorded from and, for a row
    // the table could not take, the position itself.
    struct Vertex {
        int tableRow = -1;
        double x = 0;
        double y = 0;
        bool hasXY = false;
        LiveRow row; // kept only when tableRow is -1
    };

    RealTimeLog(GpsTable& table, LogPrompts& prompts);
    ~RealTimeLog();
    RealTimeLog(const RealTimeLog&) = delete;
    RealTimeLog& operator=(const RealTimeLog&) = delete;

    // The GIS hosts that hear of new layers and records (may be null).
    void setHosts(RealTimeHosts* hosts) { m_hosts = hosts; }

    // The window opens: no layer loaded, Point selected, flags and vertex
    // lists reset.
    void open();

    // --- flags shared with the intake --------------------------------------
    bool SinglePointRequested = false;
    bool PromptForPointName = true;

    // --- layers --------------------------------------------------------------
    DataType selected() const { return m_selected; }
    void selectDataType(DataType type) { m_selected = type; }
    bool loaded(DataType type) const;
    QString path(DataType type) const;
    qint32 count(DataType type) const;
    std::optional<LayerState> state(DataType type) const;
    const std::vector<Vertex>& vertices(DataType type) const;

    // --- the window's operations -------------------------------------------
    // An accepted live position that is now the table's last row (or that a
    // full table could not take).
    void Record_Point(const LiveRow& row);
    // Writes the position into the point layer.
    void Save_Point(const LiveRow& row);
    void Save_Line();
    void Save_Polygon();
    // A command button on the selected data type; `save` saves a pending
    // line or polygon on Stop.
    void setCommandControls(LogCommand command, bool save);
    // The P key: a single point under its default name.
    void requestSinglePointByKey();
    // Writes an empty layer of the type `typeText` names (create) or checks
    // the shape type of an existing one. Failures are shown; false then.
    bool Load_Shapefile(const QString& path, const QString& typeText, bool create);
    // Creates or opens the layer's attribute table and adds a field for
    // every visible column it lacks.
    bool Load_DBase(const QString& path, bool create);
    // "Load File" after the file was chosen: loads the layer for `type` and
    // stops it; failures are shown and leave the type as it was.
    bool loadFile(DataType type, const QString& path, bool create);
    // Takes a layer that Load_Shapefile and Load_DBase prepared (quiet mode):
    // shows its path and count.
    bool attachLayer(DataType type, const QString& path);
    // "Remove File" for the selected type; the files stay on disk.
    void removeFile();
    // The window closes: pending lines and polygons are saved.
    void close();

private:
    struct Layer;
    Layer& layer(DataType type) { return *m_layers[size_t(type)]; }
    const Layer& layer(DataType type) const { return *m_layers[size_t(type)]; }
    void saveParts(DataType type);
    bool openFiles(Layer& layer);
    void closeFiles(Layer& layer);
    bool flush(Layer& layer);
    // The table's visible columns: (column, header name).
    std::vector<std::pair<int, QString>> visibleColumns() const;
    QString cellValue(const LiveRow& row, int tableRow, const QString& field) const;
    void fillRecord(Layer& layer, std::int32_t record, const LiveRow& row, int tableRow,
                    const QString& ident);
    void recordWritten(Layer& layer);
    Vertex vertexOf(const LiveRow& row) const;
    bool vertexXY(const Vertex& vertex, double& x, double& y) const;

    GpsTable& m_table;
    LogPrompts& m_prompts;
    RealTimeHosts* m_hosts = nullptr;
    DataType m_selected = DataType::Point;
    std::array<std::unique_ptr<Layer>, 3> m_layers;
};

} // namespace trekora::realtime
