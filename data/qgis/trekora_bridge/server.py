"""The bridge's local socket server: JSON lines in, JSON lines out
(PROTOCOL.md). Only the user who runs QGIS may connect; a bad line is
answered with an error and never ends QGIS."""

import json
import os
import socket
import struct

from qgis.PyQt.QtCore import QObject
from qgis.PyQt.QtNetwork import QLocalServer

from .errors import INVALID_CALL, TOO_LARGE, MapFailure

PROTOCOL_VERSION = 1
MAX_LINE = 64 * 1024 * 1024


def socket_name(uid=None):
    """The socket both sides derive from the user id (or TREKORA_QGIS_SOCKET)."""
    if uid is None and os.environ.get("TREKORA_QGIS_SOCKET"):
        return os.environ["TREKORA_QGIS_SOCKET"]
    return "trekora-qgis-%d" % (os.getuid() if uid is None else uid)


def peer_uid(local_socket):
    """The user id of the process at the other end, or None."""
    fd = int(local_socket.socketDescriptor())
    if fd < 0:
        return None
    probe = socket.fromfd(fd, socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        creds = probe.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, struct.calcsize("3i"))
        return struct.unpack("3i", creds)[1]
    except OSError:
        return None
    finally:
        probe.close()  # closes the duplicate only


def _encode(message):
    return json.dumps(message, separators=(",", ":"), allow_nan=False).encode("utf-8") + b"\n"


class _Connection:
    """One client: its socket and the part of a line not yet ended."""

    def __init__(self, server, local_socket):
        self.server = server
        self.socket = local_socket
        self.pending = bytearray()
        local_socket.readyRead.connect(self.read)
        local_socket.disconnected.connect(self.drop)

    def read(self):
        while self.socket.bytesAvailable() > 0:
            self.pending += bytes(self.socket.readAll())
            while True:
                end = self.pending.find(b"\n")
                if end < 0:
                    break
                line = bytes(self.pending[:end])
                del self.pending[: end + 1]
                if len(line) > MAX_LINE:
                    return self.refuse_oversize()
                self.send(self.server.answer(line))
                if self.socket is None:
                    return
            if len(self.pending) > MAX_LINE:
                return self.refuse_oversize()

    def refuse_oversize(self):
        self.pending.clear()
        self.send({"id": None, "error": {"number": TOO_LARGE, "description": "Request too large"}})
        self.socket.flush()
        self.socket.disconnectFromServer()

    def send(self, message):
        if self.socket is None:
            return
        try:
            data = _encode(message)
        except ValueError:  # a result with NaN or infinity
            data = _encode({"id": message.get("id"), "error": {
                "number": INVALID_CALL, "description": "The result is not a finite number"}})
        self.socket.write(data)
        self.socket.flush()

    def drop(self):
        if self.socket is not None:
            self.socket.deleteLater()
            self.socket = None
        self.server.forget(self)


class BridgeServer(QObject):
    """Serves the operations of `operations` (an object whose public methods
    are the ops) and any op registered with `register`."""

    def __init__(self, operations, parent=None):
        super().__init__(parent)
        self.operations = operations
        self.extra = {}
        self.connections = []
        self.server = QLocalServer(self)
        self.server.setSocketOptions(QLocalServer.UserAccessOption)
        self.server.newConnection.connect(self.accept)

    def listen(self, name):
        # A socket file left behind by a QGIS that crashed.
        QLocalServer.removeServer(name)
        return self.server.listen(name)

    def error(self):
        return self.server.errorString()

    def close(self):
        self.server.close()
        for connection in list(self.connections):
            if connection.socket is not None:
                connection.socket.abort()
        self.connections.clear()

    def register(self, op, function):
        self.extra[op] = function

    def accept(self):
        while self.server.hasPendingConnections():
            local_socket = self.server.nextPendingConnection()
            if peer_uid(local_socket) != os.getuid():
                local_socket.abort()
                local_socket.deleteLater()
                continue
            self.connections.append(_Connection(self, local_socket))

    def forget(self, connection):
        if connection in self.connections:
            self.connections.remove(connection)

    # --- one request -----------------------------------------------------

    def answer(self, line):
        request_id = None
        try:
            try:
                request = json.loads(line.decode("utf-8"))
            except (UnicodeDecodeError, ValueError):
                raise MapFailure(INVALID_CALL, "Malformed request") from None
            if isinstance(request, dict):
                request_id = request.get("id")
            if not isinstance(request_id, int) or isinstance(request_id, bool):
                request_id = None
                raise MapFailure(INVALID_CALL, "Malformed request: no id")
            op, args = request.get("op"), request.get("args", {})
            if not isinstance(op, str) or not isinstance(args, dict):
                raise MapFailure(INVALID_CALL, "Malformed request: no op")
            return {"id": request_id, "result": self.run(op, args)}
        except MapFailure as failure:
            return {"id": request_id,
                    "error": {"number": failure.number, "description": failure.description}}
        except Exception as failure:  # noqa: BLE001 (a fault must not end QGIS)
            return {"id": request_id,
                    "error": {"number": INVALID_CALL, "description": "%s: %s" % (
                        type(failure).__name__, failure)}}

    def run(self, op, args):
        if op == "hello":
            return {"server": "trekora_bridge", "protocol": PROTOCOL_VERSION,
                    "qgis": self.operations.qgis_version()}
        function = self.extra.get(op)
        if function is None and not op.startswith("_") and op in self.operations.OPS:
            function = getattr(self.operations, op)
        if function is None:
            raise MapFailure(INVALID_CALL, "Unknown request: " + op)
        try:
            return function(**args)
        except TypeError as failure:
            raise MapFailure(INVALID_CALL, "Bad arguments for %s: %s" % (op, failure)) from None
