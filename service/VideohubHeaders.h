#pragma once

#include "VideohubRequest.h"

#include <QByteArray>

#include <optional>

// The header line of each Videohub block this service knows, both ways.
class VideohubHeaders
{
public:
    static QByteArray name(VideohubBlock block);
    static std::optional<VideohubBlock> find(const QByteArray &line);
};
