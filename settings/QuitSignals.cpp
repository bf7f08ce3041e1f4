/*
 * Turns SIGINT, SIGTERM and SIGHUP into the quitRequested signal through a pipe. The handler only
 * writes one byte to the pipe's write end. A QSocketNotifier on the read end wakes the event loop,
 * and onNotified then drains the pipe and emits. pipeFds is static because the handler is a plain
 * function with no object.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

int QuitSignals::pipeFds[2] = {-1, -1};

namespace {

const int QuitSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    // If the pipe cannot be made, no notifier or handler is installed, and the signals keep their
    // default action.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier, SIGNAL(activated(int)), this, SLOT(onNotified()));
    struct sigaction action{};
    action.sa_handler = &QuitSignals::handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : QuitSignalNumbers)
        ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    // Defaults are restored before the descriptors close, so a late signal never writes to a
    // closed descriptor.
    for (const int number : QuitSignalNumbers)
        std::signal(number, SIG_DFL);
    delete notifier;
    for (int &fd : pipeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

// Only a write to the pipe is safe inside a signal handler; the event loop does the rest.
void QuitSignals::handler(int signal)
{
    const char byte = static_cast<char>(signal);
    (void)!::write(pipeFds[1], &byte, 1);
}

void QuitSignals::onNotified()
{
    char bytes[16];
    // The read end is non-blocking, so this loop stops once the pipe is empty instead of waiting.
    // Several signals therefore yield one emit.
    while (::read(pipeFds[0], bytes, sizeof bytes) > 0) {
    }
    emit quitRequested();
}
