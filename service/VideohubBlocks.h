#pragma once

#include "VideohubRequest.h"

#include <QByteArray>
#include <QList>

class MatrixState;

// The Videohub protocol's blocks as this service writes them, from the shared state: a header,
// one item a line, a blank line. Ports count from 0.
class VideohubBlocks
{
public:
    static constexpr const char *ProtocolVersion = "2.3";
    // What controllers show as the model.
    static constexpr const char *ModelName = "Matrix Controller HDMI matrix";

    static QByteArray ack();
    static QByteArray nak();
    static QByteArray preamble();
    static QByteArray device(bool present);
    static QByteArray endPrelude();
    static QByteArray inputLabels(const MatrixState &state, const QList<int> &inputs);
    static QByteArray outputLabels(const MatrixState &state, const QList<int> &outputs);
    static QByteArray routing(const MatrixState &state, const QList<int> &outputs);
    // A session that may change nothing: it sees every output locked by another.
    static constexpr quint64 Watcher = ~quint64(0);

    // The locks as one session sees them: O its own, L another session's, U free (all L for the
    // Watcher).
    static QByteArray locks(const MatrixState &state, const QList<int> &outputs, quint64 session);
    // One block of the state; the device's block says whether it is present.
    static QByteArray dump(VideohubBlock block, const MatrixState &state, quint64 session);

    static QList<int> allInputs();
    static QList<int> allOutputs();

private:
    static QByteArray block(VideohubBlock which, const QList<QByteArray> &items);
    static QByteArray label(int port, const QString &text);
};
