#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QSettings;

// The operator's own names for the matrix's inputs and outputs, kept in AliasConfig.ini (UTF-8).
// The file is read once when the store is made (and filled with default names when it does not
// exist yet). Every rename reaches the file at once, through a temporary file that replaces it, so
// neither a crash nor a full disk leaves a torn file. Each write reads the file again under its
// lock (AliasConfig.ini.lock, taken by QSettings) and changes that one name only, so renames made
// meanwhile by another program sharing the file are kept. When the store goes, it fills in the
// channels the file lacks and tries again the renames that could not be written, and changes
// nothing else.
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
    // What a rename that could not be written leaves: the name kept in memory and written again
    // when the store is destroyed (the panel's own operator, who was told so), or nothing at all
    // (a client that was answered "refused").
    enum class IfUnwritten { KeepAndRetry, Refuse };
    // Keeps the name and writes it to the file; false when the file could not be written.
    bool setInputAlias(int i, const QString &text, IfUnwritten ifUnwritten = IfUnwritten::KeepAndRetry);
    bool setOutputAlias(int i, const QString &text, IfUnwritten ifUnwritten = IfUnwritten::KeepAndRetry);

    // The names the store gives a new file ("输入通道 N" / "输出通道 N"), i counted from 0.
    static QString defaultInputAlias(int i);
    static QString defaultOutputAlias(int i);
    // Whether the operator named the channel: its alias is neither empty nor the default name.
    bool isInputRenamed(int i) const;
    bool isOutputRenamed(int i) const;

    // The names as the file holds them now, for a program that only reads them: nothing is
    // written, and without a file every channel has its default name.
    static void readFile(QStringList &inputs, QStringList &outputs);

private:
    static QStringList load(QSettings &file, const QString &group);
    QStringList createDefaults(const QString &group, const QString &word);
    void saveAtEnd();
    void fillMissing(const QString &group, const QStringList &aliases);
    bool setAlias(QStringList &aliases, const QString &group, int i, const QString &text, IfUnwritten ifUnwritten);
    // Writes one "group/number" key; when that fails, remembers it for the retry at the end or
    // forgets it altogether.
    bool writeAtOnce(const QString &key, const QString &text, IfUnwritten ifUnwritten);

    QSettings *settings;
    QStringList inputs;
    QStringList outputs;
    QMap<QString, QString> unwritten; // renames not yet in the file: "group/number" and the name
};
