"""The plugin object QGIS loads: starts the bridge server with the GUI and
stops it when the plugin is unloaded."""

from qgis.core import Qgis, QgsMessageLog

from .operations import MapOperations
from .server import BridgeServer, socket_name


class TrekoraBridgePlugin:
    def __init__(self, iface):
        self.iface = iface
        self.server = None

    def initGui(self):  # noqa: N802 (QGIS's name)
        self.server = BridgeServer(MapOperations(self.iface))
        if not self.server.listen(socket_name()):
            QgsMessageLog.logMessage(
                "Trekora bridge: cannot listen on %s: %s" % (socket_name(), self.server.error()),
                "Trekora", Qgis.Warning)

    def unload(self):
        if self.server:
            self.server.close()
            self.server = None
