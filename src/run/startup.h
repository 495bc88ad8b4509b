// The command line and start-up: arguments, the option list, options, the first load.
#pragma once

void start_up(int argc, char** argv);
