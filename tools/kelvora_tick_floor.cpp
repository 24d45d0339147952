// kelvora-tick-floor: a process that only wakes a hundred times a second,
// as the dropping saver's timer does, and does nothing else.  Measured
// beside the saver (bench/measure_saver.sh), it gives what one wake-up
// costs on this machine before any work is done: the scheduler, the timer
// and the system call, which no program of this kind avoids.
#include <poll.h>

int main() {
    for (;;) poll(nullptr, 0, 10);
}
