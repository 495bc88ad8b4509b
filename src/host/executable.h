// Where the running program's own file lies.
#pragma once

#include <string>

// The directory of the running program's file (from /proc/self/exe); empty when unknown.
std::string executable_directory();
