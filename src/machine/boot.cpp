/*
 * Starts the machine in a fixed order: power-on clears memory and handlers, so the BIOS data and
 * the DOS interrupt are set up after it.
 */
#include "machine/boot.h"

#include "machine/dos_device.h"
#include "machine/dos_kernel.h"
#include "machine/dos_machine.h"
#include "machine/dos_pc98_bios.h"

namespace {

bool booted = false;

}  // namespace

void dos_machine_reset() {
    dos_machine_power_on();
    dos_devices_reset();
    pc98_bios_reset();
    dos_kernel_reset();
    booted = true;
}

bool dos_machine_boot() {
    if (booted) return false;
    dos_machine_reset();
    return true;
}
