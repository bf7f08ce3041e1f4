#pragma once

#include "IpCardInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

// Keeps the list of network cards in the JSON file "ipmanager" of the working directory: loads it
// when made and writes it when destroyed. Members of the file's top-level object other than
// "items" are written back unchanged.
class IpCardStore
{
public:
    IpCardStore();
    ~IpCardStore();
    IpCardStore(const IpCardStore &) = delete;
    IpCardStore &operator=(const IpCardStore &) = delete;

    QList<IpCardInfo> &items() { return cards; }
    void setItems(const QList<IpCardInfo> &list);

    static const char *const FileName;

private:
    void load();
    void save();

    QList<IpCardInfo> cards;
    QString filePath; // named once; the file is read with QFile and replaced through QSaveFile
    QJsonDocument document;
    QJsonObject topLevel;
};
