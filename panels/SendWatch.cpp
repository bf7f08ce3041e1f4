/*
 * Counts the adapter's sendData and sendFailed signals from construction to destruction, so a
 * watch held in one scope judges one synchronous action.
 */
#include "SendWatch.h"

#include "protocol/protocoladapter.h"

SendWatch::SendWatch()
{
    protocoladapter *adapter = &protocoladapter::getInstance();
    onSent = QObject::connect(adapter, &protocoladapter::sendData, [this] { ++sent; });
    onFailed = QObject::connect(adapter, &protocoladapter::sendFailed, [this] { ++failed; });
}

SendWatch::~SendWatch()
{
    QObject::disconnect(onSent);
    QObject::disconnect(onFailed);
}
