#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The operator's own names for the matrix's inputs and outputs, kept in AliasConfig.ini (UTF-8).
// The file is read once when the store is made (and filled with default names when it does not
// exist yet) and written once when the store is destroyed; in between the lists are the truth.
class AliasStore
{
public:
    static const char *const FileName;
    static constexpr int ChannelCount = 64;

    AliasStore();
    ~AliasStore();
    AliasStore(const AliasStore &) = delete;
    AliasStore &operator=(const AliasStore &) = delete;

    // Positions count from 0 and lie in 0 to 63.
    QString inputAlias(int i) const;
    QString outputAlias(int i) const;
    void setInputAlias(int i, const QString &text);
    void setOutputAlias(int i, const QString &text);

private:
    QStringList load(const QString &group) const;
    QStringList createDefaults(const QString &group, const QString &word);
    void save(const QString &group, const QStringList &aliases);

    QSettings *settings;
    QStringList inputs;
    QStringList outputs;
};
