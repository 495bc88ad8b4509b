// The standard descriptors as the program finds them at start.
#pragma once

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, before anything else opens
// a file: the terminal or a data file would otherwise land on it and be taken for standard
// input, output or error. Read-only, so that an output line written to a standard output that
// was closed fails as on a full disk. Notes whether standard output is a terminal.
void open_standard_descriptors();

// Whether standard output is a terminal, as it was at start (the terminal backend holds it in
// a buffer of its own while the menu runs).
bool standard_output_is_terminal();

// Whether everything written to standard output has reached its file: the buffer flushed
// without an error, and a close of it as the run's end makes (a file system may report a
// failed write only there) succeeded. Descriptor 1 itself stays open. False, errno set, when
// not.
bool standard_output_written();
