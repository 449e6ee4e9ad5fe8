"""Error numbers the bridge answers with (the map host's own numbers)."""

INVALID_CALL = 5
TOO_LARGE = 7
NO_DOCUMENT = 91
NOT_FOUND = 1004
WORKSPACE = 1006
WRITE = 1008
PROJECTION = 1010


class MapFailure(Exception):
    """A failed operation: answered as {"error": {"number", "description"}}."""

    def __init__(self, number, description):
        super().__init__(description)
        self.number = number
        self.description = description
