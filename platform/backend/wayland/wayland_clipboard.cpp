// The data device's selection.  See wayland_clipboard.h.
#include "platform/backend/wayland/wayland_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/cp1252.h"

namespace waylandclipboard {
namespace {

// How long another client's text is waited for, and how long what came is
// taken again for the same selection (the layer asks for the length first,
// then for the text: one answer serves both).
constexpr int kReceiveMs = 1000;
constexpr uint64_t kReuseMs = 100;
// How often an empty answer is asked again, after how long a wait for the
// compositor's newer offer.
constexpr int kRetries = 4;
constexpr int kSettleMs = 20;

// The types our text is offered as, the first one also asked for first.
const char* const kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                                  "TEXT", "STRING"};

struct Offer {
    wl_data_offer* offer = nullptr;
    std::vector<std::string> types;
};

struct State {
    wl_display* display = nullptr;
    wl_data_device_manager* manager = nullptr;
    wl_data_device* device = nullptr;
    std::vector<Offer> offers;     // announced, not yet placed
    Offer selection;               // the seat's selection, when another's
    wl_data_source* source = nullptr;  // ours, while we hold the selection
    std::string text;              // ours, Windows-1252
    std::string utf8;
    // The last text received, from which offer, and when.
    wl_data_offer* receivedFrom = nullptr;
    std::string received;
    uint64_t receivedAt = 0;
};

State s;

uint64_t NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

void OfferType(void*, wl_data_offer* offer, const char* type) {
    for (Offer& o : s.offers)
        if (o.offer == offer) o.types.push_back(type);
}
void OfferSourceActions(void*, wl_data_offer*, uint32_t) {}
void OfferAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener kOfferListener = {OfferType, OfferSourceActions, OfferAction};

// Takes an announced offer out of the list.
Offer Claim(wl_data_offer* offer) {
    for (auto it = s.offers.begin(); it != s.offers.end(); ++it)
        if (it->offer == offer) {
            Offer o = *it;
            s.offers.erase(it);
            return o;
        }
    Offer o;
    o.offer = offer;
    return o;
}

void Forget(Offer& o) {
    if (o.offer) wl_data_offer_destroy(o.offer);
    o = Offer{};
}

void DeviceDataOffer(void*, wl_data_device*, wl_data_offer* offer) {
    Offer o;
    o.offer = offer;
    s.offers.push_back(o);
    wl_data_offer_add_listener(offer, &kOfferListener, nullptr);
}
// Dragging and dropping is not ours: a drag's offer is let go at once.
void DeviceEnter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
                 wl_data_offer* offer) {
    if (!offer) return;
    Offer o = Claim(offer);
    Forget(o);
}
void DeviceLeave(void*, wl_data_device*) {}
void DeviceMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void DeviceDrop(void*, wl_data_device*) {}
void DeviceSelection(void*, wl_data_device*, wl_data_offer* offer) {
    Forget(s.selection);
    if (offer) s.selection = Claim(offer);
}
const wl_data_device_listener kDeviceListener = {DeviceDataOffer, DeviceEnter,     DeviceLeave,
                                                 DeviceMotion,    DeviceDrop,      DeviceSelection};

void SourceTarget(void*, wl_data_source*, const char*) {}
void SourceSend(void*, wl_data_source*, const char* type, int32_t fd) {
    // Latin-1 for the old X types, UTF-8 for the rest.
    std::string latin1;
    const bool old = !strcmp(type, "STRING") || !strcmp(type, "TEXT");
    if (old)
        for (unsigned char c : s.text) latin1.push_back(c >= 0x80 && c < 0xA0 ? '?' : char(c));
    const std::string& data = old ? latin1 : s.utf8;
    // The reader may be slow: the pipe is written to the end, waiting as
    // needed, but never for long.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    close(fd);
}
void SourceCancelled(void*, wl_data_source* source) {
    wl_data_source_destroy(source);
    if (s.source == source) {
        s.source = nullptr;
        s.text.clear();
        s.utf8.clear();
    }
}
void SourceDropPerformed(void*, wl_data_source*) {}
void SourceFinished(void*, wl_data_source*) {}
void SourceAction(void*, wl_data_source*, uint32_t) {}
const wl_data_source_listener kSourceListener = {SourceTarget,        SourceSend,
                                                 SourceCancelled,     SourceDropPerformed,
                                                 SourceFinished,      SourceAction};

// Asks offer for its text as type and reads the answer to its end into
// bytes; false when none comes within the wait.
bool Receive(wl_data_offer* offer, const char* type, void (*pump)(int), std::string* bytes) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    wl_data_offer_receive(offer, type, fds[1]);
    close(fds[1]);
    pump(0);  // sends the request
    bool ended = false;
    const uint64_t end = NowMs() + kReceiveMs;
    while (!ended) {
        const uint64_t now = NowMs();
        if (now >= end) break;
        pollfd fd = {fds[0], POLLIN, 0};
        const int ready = poll(&fd, 1, int(std::min<uint64_t>(end - now, 20)));
        if (ready > 0) {
            char chunk[4096];
            const ssize_t n = read(fds[0], chunk, sizeof chunk);
            if (n > 0)
                bytes->append(chunk, size_t(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                ended = true;
        } else {
            // The compositor's events are handled meanwhile: the selection
            // may be asked of us, or change.
            pump(0);
        }
    }
    close(fds[0]);
    return ended;
}

}  // namespace

void Start(wl_display* display, wl_data_device_manager* manager, wl_seat* seat) {
    s = State{};
    s.display = display;
    s.manager = manager;
    s.device = wl_data_device_manager_get_data_device(manager, seat);
    if (s.device) wl_data_device_add_listener(s.device, &kDeviceListener, nullptr);
}

void Stop() {
    for (Offer& o : s.offers) Forget(o);
    Forget(s.selection);
    if (s.source) wl_data_source_destroy(s.source);
    if (s.device) {
        if (wl_data_device_get_version(s.device) >= WL_DATA_DEVICE_RELEASE_SINCE_VERSION)
            wl_data_device_release(s.device);
        else
            wl_data_device_destroy(s.device);
    }
    s = State{};
}

bool Set(const char* text, uint32_t serial) {
    if (!s.device) return false;
    if (s.source) wl_data_source_destroy(s.source);
    s.source = wl_data_device_manager_create_data_source(s.manager);
    if (!s.source) return false;
    wl_data_source_add_listener(s.source, &kSourceListener, nullptr);
    for (const char* type : kTextTypes) wl_data_source_offer(s.source, type);
    s.text = text;
    s.utf8 = platform::Windows1252ToUtf8(text);
    wl_data_device_set_selection(s.device, s.source, serial);
    return true;
}

int Get(char* buffer, size_t size, void (*pump)(int timeoutMs)) {
    std::string text;
    if (s.source) {
        // Still ours: the compositor would only ask us for it.
        text = s.text;
    } else if (s.selection.offer && s.selection.offer == s.receivedFrom &&
               NowMs() - s.receivedAt < kReuseMs) {
        text = s.received;
    } else {
        if (!s.selection.offer) return -1;
        const char* type = nullptr;
        for (const char* wanted : kTextTypes)
            if (std::find(s.selection.types.begin(), s.selection.types.end(), wanted) !=
                s.selection.types.end()) {
                type = wanted;
                break;
            }
        if (!type) return -1;
        wl_data_offer* from = s.selection.offer;
        std::string bytes;
        if (!Receive(from, type, pump, &bytes)) return -1;
        // An answer of nothing may come from an offer the compositor has
        // replaced meanwhile (it offers the selection anew whenever the
        // keyboard changes, and the old offer goes dead): the newest offer
        // is asked, a few times at most.
        for (int tries = 0; bytes.empty() && tries < kRetries; ++tries) {
            pump(kSettleMs);
            if (!s.selection.offer) return -1;
            if (s.selection.offer == from && tries > 0) break;
            from = s.selection.offer;
            if (!Receive(from, type, pump, &bytes)) return -1;
        }
        const bool utf8 = strcmp(type, "STRING") != 0 && strcmp(type, "TEXT") != 0;
        text = utf8 ? platform::Utf8ToWindows1252(bytes.c_str()) : bytes;
        // Text ends at its first zero, as a C string does.
        text.resize(strnlen(text.c_str(), text.size()));
        // Kept only while the selection is still the one it came from.
        if (s.selection.offer == from) {
            s.receivedFrom = from;
            s.received = text;
            s.receivedAt = NowMs();
        }
    }
    // Without room, only the length is told.
    if (buffer && size > 0) {
        const size_t length = std::min(text.size(), size - 1);
        memcpy(buffer, text.data(), length);
        buffer[length] = 0;
    }
    return int(text.size());
}

}  // namespace waylandclipboard
