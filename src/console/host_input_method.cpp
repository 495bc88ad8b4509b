/*
 * Answers false at once, with no probe made and no driver installed.
 */
#include "console/host_input_method.h"

bool offer_host_input_method() {
    return false;
}
