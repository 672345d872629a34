// The web page of a device, as Browser and the list's menu open it.
#pragma once

#include <string>

// "http://<ip>/", cut to the 127 units a browser address had room for.
std::u16string DeviceWebAddress(const std::u16string& ip);

// Opens the address with the desktop's browser; when nothing can open it, a message says so and
// shows the address, so it can be typed or copied elsewhere. False then.
bool OpenDeviceWebPage(const std::u16string& ip);
