// A script of keys and mouse gestures for the headless console, chosen by the fuzzer.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include "console/headless.h"

// Adds steps until the input runs out: key bytes as getch gives them, a press, a release, a
// pointer move or a pause; every button is released at the end. Keys typed while a button is
// held are left out: the driver then never takes in the release (a finding kept in
// tests/quality/fuzz_findings_test.cpp), and the run would only find that again.
void script_gestures(FuzzedDataProvider& input, HeadlessConsole& console);
