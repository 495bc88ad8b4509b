// The menu data file loader.
#pragma once

// Loads the data file at `fn` into the menu model; the number of parent lines plus one, or -1
// when the file cannot be opened.
int read_data(const char* fn);

// The message for a data file that cannot be opened: "<fn> がないよ？" on standard output.
void report_missing_data_file(const char* fn);
