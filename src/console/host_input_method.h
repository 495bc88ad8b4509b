// The desktop's input method (fcitx5 or fcitx) offered to the simulated machine as a resident
// input method with the MS-KANJI style interface, through its command-line controller.
#pragma once

// Probes the host's input method when the process can reach the user's desktop and, when its
// controller answers, installs the driver. Returns whether it did.
bool offer_host_input_method();
