#pragma once

#include "FrameReader.h"
#include "NetCard.h"
#include "SwitcherState.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The simulated matrix switcher itself: takes the frames and texts of a link one at a time,
// changes its state as they say and tells what to answer. It knows nothing of links or timing.
class SimDevice
{
public:
    enum Group : quint8 { SpliceGroup = 0x10, MatrixGroup = 0x12, ResolutionGroup = 0x13 };
    enum StatusQuery : quint8 { ModelQuery = 0x81, RouteQuery = 0x82, ExtraQuery = 0x83 };

    struct Response
    {
        QString report;     // one human-readable line on what was done or rejected
        QByteArray reply;   // what goes back on the link; empty for no answer
        bool understood = false;
        bool cardChanged = false; // the network card took new settings
    };

    SimDevice();

    Response handle(const FrameReader::Item &item);

    const SwitcherState &state() const { return current; }
    const NetCard &netCard() const { return card; }
    void setNetCard(const NetCard &newCard) { card = newCard; }

    // The reply to a status query in the frame layout of the commands: 12 bytes for the model
    // query, 14 for the route query, 24 for the third; empty for any other code.
    QByteArray statusReply(quint8 query) const;

    // "HDMI1" to "HDMI4" and "DP" for the device's signal codes; empty for an unknown code.
    static QString signalName(quint8 code);
    static QString resolutionName(int index);

private:
    struct Command
    {
        quint8 group;
        quint8 function;
        int dataSize;
        Response (SimDevice::*apply)(quint8 function, const QByteArray &data);
    };
    static const QList<Command> &commands();

    Response handleFrame(const QByteArray &frame);
    Response handleText(const QByteArray &text);

    Response selectSplice(quint8 function, const QByteArray &data);
    Response setInputSignal(quint8 function, const QByteArray &data);
    Response setSpliceModel(quint8 function, const QByteArray &data);
    Response setSpliceAddress(quint8 function, const QByteArray &data);
    Response setAddressDisplay(quint8 function, const QByteArray &data);
    Response answerStatus(quint8 function, const QByteArray &data);
    Response selectMatrix(quint8 function, const QByteArray &data);
    Response setRouteTable(quint8 function, const QByteArray &data);
    Response setAudio(quint8 function, const QByteArray &data);
    Response setResolution(quint8 function, const QByteArray &data);

    SwitcherState current;
    NetCard card;
};
