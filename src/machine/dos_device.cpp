/*
 * Keeps a table of named devices and a table of handles, both in one function-local static.
 * Opening stores a device's name in the lowest free slot, and ioctl looks that name up again on
 * each call, so installing or removing a device shows at once through handles already open. Handle
 * 0 has its own record outside both tables and is neither opened nor closed here. Reset replaces
 * the whole state first, then decides what handle 0 is.
 */
#include "machine/dos_device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/descriptor.h"
#include "machine/dos_machine.h"

namespace {

struct Device {
    std::uint16_t info = 0;
    std::vector<std::uint8_t> control;
};

// DOS's default FILES=20; handles 1 to 4 are the other standard devices, never opened here.
constexpr int kHandles = 20;
constexpr int kFirstFreeHandle = 5;

struct Devices {
    std::map<std::string, Device, std::less<>> by_name;
    std::array<std::string, kHandles> open;  // the device name behind each handle, "" when closed
    Device standard_input;
};

Devices& devices() {
    static Devices d;
    return d;
}

const Device* device_of(int handle) {
    Devices& d = devices();
    if (handle == 0) return &d.standard_input;
    if (handle < kFirstFreeHandle || handle >= kHandles || d.open[handle].empty()) return nullptr;
    // A handle outlives its removed device: the name stays in the slot but finds nothing, so ioctl
    // gives -1 unless that name is installed again.
    auto found = d.by_name.find(d.open[handle]);
    return found == d.by_name.end() ? nullptr : &found->second;
}

}  // namespace

void install_char_device(std::string_view name, std::uint16_t info,
                         std::span<const std::uint8_t> control_data) {
    devices().by_name[std::string(name)] =
        Device{static_cast<std::uint16_t>(info), {control_data.begin(), control_data.end()}};
}

void remove_char_device(std::string_view name) {
    auto& by_name = devices().by_name;
    auto found = by_name.find(name);
    if (found != by_name.end()) by_name.erase(found);
}

void set_standard_input(std::uint16_t info, std::span<const std::uint8_t> control_data) {
    devices().standard_input = Device{info, {control_data.begin(), control_data.end()}};
}

int _open(const char* path, int access) {
    if (access != kDosReadOnly || std::strncmp(path, "@:", 2) != 0) return -1;
    Devices& d = devices();
    std::string name(path + 2);
    if (!d.by_name.contains(name)) return -1;
    // Slots 5 to 19 give 15 handles at once; one device may hold several.
    for (int h = kFirstFreeHandle; h < kHandles; ++h) {
        if (d.open[h].empty()) {
            d.open[h] = std::move(name);
            return h;
        }
    }
    return -1;
}

int _close(int handle) {
    Devices& d = devices();
    if (handle < kFirstFreeHandle || handle >= kHandles || d.open[handle].empty()) return -1;
    d.open[handle].clear();
    return 0;
}

int ioctl(int handle, int function, void* buffer, int count) {
    const Device* dev = device_of(handle);
    if (!dev) return -1;
    if (function == 0) return dev->info;
    if (function != 2 || !(dev->info & kDeviceTakesControlData) || !buffer) return -1;
    // A negative count becomes 0 before the cast, which would otherwise make it huge. With 6 bytes
    // of control data, a count of 4 copies 4 and a count of 10 copies 6.
    std::size_t n = std::min(dev->control.size(), static_cast<std::size_t>(std::max(count, 0)));
    std::memcpy(buffer, dev->control.data(), n);
    return static_cast<int>(n);
}

void dos_devices_reset() {
    Devices& d = devices();
    d = Devices{};
    // A terminal is the console device; anything else (a file, a pipe) reads as a file.
    if (is_terminal(0)) set_standard_input(kDeviceIsCharacter | kDeviceIsStandardInput);
}
