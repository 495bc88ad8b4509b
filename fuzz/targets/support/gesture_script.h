// A script of keys and mouse gestures for the headless console, chosen by the fuzzer.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include "testing/headless.h"

// Adds steps until the input runs out: key bytes as getch gives them, a press, a release, a
// pointer move or a pause; every button is released at the end.
void script_gestures(FuzzedDataProvider& input, HeadlessConsole& console);
