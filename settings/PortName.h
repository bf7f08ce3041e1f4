#pragma once

#include <QString>

// The one rule for an input's or output's name, whichever face it comes through (the panel, the
// control protocol, the JSON API, Videohub labels): at most MaxLength characters, none of them a
// control character, a direction override or half of a surrogate pair, any of which would let a
// name rewrite a terminal, a log line or the text around it.
class PortName
{
public:
    static constexpr int MaxLength = 64; // characters (code points), as the operator counts them

    // Why the name cannot be taken; empty when it can.
    static QString refusal(const QString &name);
    static bool isAcceptable(const QString &name) { return refusal(name).isEmpty(); }

private:
    static bool isForbidden(uint codePoint);
};
