#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QSettings;

// The operator's own names for the matrix's inputs and outputs, kept in AliasConfig.ini (UTF-8).
// A port the operator has not named has an empty name: a new file lists every port's key, empty.
// The file is read once when the store is made; a stored text that only stands in for a name (a
// default of any language, such as the "输入通道 N" earlier versions wrote) reads as no name and is
// written back empty the next time the store writes the file. Every rename reaches the file at once, through a temporary file that replaces it, so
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

    // Positions count from 0 and lie in 0 to 63. The operator's name, or empty for none.
    QString inputAlias(int i) const;
    QString outputAlias(int i) const;
    // What a rename that could not be written leaves: the name kept in memory and written again
    // when the store is destroyed (the panel's own operator, who was told so), or nothing at all
    // (a client that was answered "refused").
    enum class IfUnwritten { KeepAndRetry, Refuse };
    // Keeps the name and writes it to the file; false when the file could not be written. Empty
    // text, or a default text, takes the name away.
    bool setInputAlias(int i, const QString &text, IfUnwritten ifUnwritten = IfUnwritten::KeepAndRetry);
    bool setOutputAlias(int i, const QString &text, IfUnwritten ifUnwritten = IfUnwritten::KeepAndRetry);

    // Whether the operator named the channel.
    bool isInputRenamed(int i) const;
    bool isOutputRenamed(int i) const;

    // The name every listener tells for an unnamed channel (English), i counted from 0.
    static QString defaultInputAlias(int i);
    static QString defaultOutputAlias(int i);
    // The names as the file holds them now, for a program that only reads them: nothing is
    // written, and a channel without a name (or without a file) has its English default.
    static void readFile(QStringList &inputs, QStringList &outputs);

private:
    static QStringList load(QSettings &file, const QString &group);
    QStringList createEmpty(const QString &group);
    void saveAtEnd();
    // True when it added a key.
    bool fillMissing(const QString &group, const QStringList &aliases);
    // Empties the keys of a file being written that hold a stand-in for a name.
    static void clearStandIns(QSettings &file);
    bool setAlias(QStringList &aliases, const QString &group, int i, const QString &text, IfUnwritten ifUnwritten);
    // Writes one "group/number" key; when that fails, remembers it for the retry at the end or
    // forgets it altogether.
    bool writeAtOnce(const QString &key, const QString &text, IfUnwritten ifUnwritten);

    QSettings *settings;
    QStringList inputs;
    QStringList outputs;
    QMap<QString, QString> unwritten; // renames not yet in the file: "group/number" and the name
};
