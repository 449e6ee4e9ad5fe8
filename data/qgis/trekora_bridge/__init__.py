"""Trekora's bridge plugin for QGIS."""


def classFactory(iface):  # noqa: N802 (the name QGIS looks for)
    from .plugin import TrekoraBridgePlugin

    return TrekoraBridgePlugin(iface)
