// DOS character devices and handles of the simulated machine: _open of "@:" and a device name,
// IOCTL functions 0 (device information) and 2 (read control data), _close; handle 0 is
// standard input.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kDosReadOnly = 0;
// Device information bits.
inline constexpr std::uint16_t kDeviceIsCharacter = 0x0080;
inline constexpr std::uint16_t kDeviceIsStandardInput = 0x0001;
inline constexpr std::uint16_t kDeviceTakesControlData = 0x4000;

// A driver's character device: its information word and the control data IOCTL 2 reads.
void install_char_device(std::string_view name, std::uint16_t info,
                         std::span<const std::uint8_t> control_data = {});
void remove_char_device(std::string_view name);
// What handle 0 is: a file (info 0) or a device with its information and control data.
void set_standard_input(std::uint16_t info, std::span<const std::uint8_t> control_data = {});

// Opens "@:" followed by a device name; a negative value when there is no such device or no
// handle is free. The machine holds no files, only devices.
int _open(const char* path, int access);
int _close(int handle);
// Function 0 returns the handle's information word; function 2 copies up to `count` bytes of
// control data to `buffer` and returns how many. -1 for a closed handle, an unknown function
// or a device that takes no control data.
int ioctl(int handle, int function, void* buffer = nullptr, int count = 0);

// Part of dos_machine_reset: no devices, every handle but 0 closed, handle 0 as the real
// standard input is.
void dos_devices_reset();
