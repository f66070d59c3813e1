// The X11 backend is being written.
