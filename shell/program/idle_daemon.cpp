// The idle start of the kelvora program: the daemon's watch is the X
// server's screen-saver timer (platform/backend/xidle), and its saver this
// very program with "/s".
#include "shell/program/idle_daemon.h"

#include <string>

#include "platform/backend/xidle/xidle.h"
#include "shell/daemon.h"

namespace {

IdleWatch::Opened OpenWatch(std::string* message) {
    switch (xidle::Open(message)) {
    case xidle::OpenResult::Watching: return IdleWatch::Opened::Watching;
    case xidle::OpenResult::AlreadyWatched: return IdleWatch::Opened::AlreadyWatched;
    case xidle::OpenResult::NoDisplay:
    case xidle::OpenResult::NoExtension:
    case xidle::OpenResult::OtherSaver: break;
    }
    return IdleWatch::Opened::Failed;
}

IdleWatch::State TakeState() {
    switch (xidle::Take()) {
    case xidle::State::On: return IdleWatch::State::On;
    case xidle::State::Off: return IdleWatch::State::Off;
    case xidle::State::Unchanged: break;
    }
    return IdleWatch::State::Unchanged;
}

const IdleWatch kServerTimer = {
    .open = &OpenWatch,
    .fd = &xidle::Fd,
    .take = &TakeState,
    .close = &xidle::Close,
};

}  // namespace

int RunIdleDaemon() {
    xidle::OnDisplayLost(&EndDaemonAfterDisplayLoss);
    const std::string program = DaemonProgramPath();
    const char* const saver[] = {program.c_str(), "/s", nullptr};
    return RunDaemon(kServerTimer, saver);
}
