#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class MatrixState;

// The service's own messages about the device's state, as JSON objects that each name their kind
// in "class". Inputs and outputs count from 1, as matrixctl counts them.
class StateJson
{
public:
    // The whole state: the first message a client gets.
    static QJsonObject state(const MatrixState &state, quint64 session);
    static QJsonObject routes(const MatrixState &state, const QList<int> &outputs, const QString &origin);
    static QJsonObject label(const MatrixState &state, bool input, int port, const QString &origin);
    static QJsonObject lock(const MatrixState &state, int output, quint64 session, const QString &origin);
    static QJsonObject wall(const MatrixState &state, const QString &origin);
    static QJsonObject link(const MatrixState &state);
    // The whole list of presets, after one was saved, renamed or deleted.
    static QJsonObject presets(const QJsonArray &presets, const QString &origin);
    // "3, 7": outputs counted from 0, named from 1.
    static QString outputList(const QList<int> &outputs);
    static QJsonObject answer(const QJsonValue &id, bool ok, const QString &error = QString());

    // "none", "mine" or "other", seen from a session.
    static QString lockSeenBy(quint64 owner, quint64 session);

private:
    static void insertNames(QJsonObject &o, const MatrixState &state, bool input, const QString &kind);
    static QJsonObject route(const MatrixState &state, int output);
    static QJsonObject wallObject(const MatrixState &state);
    static QJsonObject linkObject(const MatrixState &state);
    static QJsonObject device();
};
