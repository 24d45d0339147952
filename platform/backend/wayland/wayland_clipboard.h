// The desktop's clipboard for the Wayland backend: the data device's
// selection, as Windows-1252 text.  Our own text is answered from memory
// (the compositor asks us for it like any other client); another client's
// is received through a pipe and waited on briefly, while the backend's
// events go on being handled.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

namespace waylandclipboard {

// Begins to follow the seat's selection.
void Start(wl_display* display, wl_data_device_manager* manager, wl_seat* seat);
// Lets go of everything (the backend is closing).
void Stop();

// Makes text the selection's, with the serial of the newest input event
// (the compositor ignores a selection not set in answer to input); false
// when there is no data device.
bool Set(const char* text, uint32_t serial);

// The selection's text: copies at most size - 1 bytes and a zero into
// buffer (nothing when buffer is null or size 0) and returns the text's
// whole length, or -1 when there is no text (no
// selection, no text type, no answer within a short wait).  pump handles
// the compositor's events for at most the given milliseconds.
int Get(char* buffer, size_t size, void (*pump)(int timeoutMs));

}  // namespace waylandclipboard
