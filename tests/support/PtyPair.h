#pragma once

#include "StreamPeer.h"

#include <QString>

// A pseudo-terminal pair: the code under test opens slaveName() as its serial port, the test
// reads and writes the master end through the StreamPeer interface.
class PtyPair : public StreamPeer
{
public:
    PtyPair();
    ~PtyPair() override;

    bool isValid() const { return master >= 0; }
    QString slaveName() const { return slave; }

protected:
    void pollOnce() override;
    int writeFd() const override { return master; }

private:
    int master = -1;
    int slaveKeeper = -1; // keeps the line up while the code under test reopens it
    QString slave;
};
