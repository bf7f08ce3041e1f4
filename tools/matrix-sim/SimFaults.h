#pragma once

// Faults the simulator plays on demand, so that the panel's handling of a slow, mute, sloppy,
// babbling or unreliable device can be tried out.
struct SimFaults
{
    int delayMs = 0;           // wait this long before each reply
    bool silent = false;       // never reply (commands still take effect)
    bool shortReplies = false; // every reply lacks its last byte
    bool garbage = false;      // every reply is replaced by as many meaningless bytes
    int dropAfter = 0;         // drop a TCP client after this many commands; 0 never
};
