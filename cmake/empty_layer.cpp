// A layer with no sources of its own yet.
