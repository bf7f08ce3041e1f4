#pragma once

#include <QCoreApplication>

// The one test every panel makes before it sends: is the link that commands go to up? When it is
// not, the operator is told why nothing was sent.
class LinkGuard
{
    Q_DECLARE_TR_FUNCTIONS(LinkGuard)

public:
    // Whether the adapter's command link is up.
    static bool commandLinkUp();
    // True when the command link is up; otherwise refuses, saying so, and returns false.
    static bool require();
};
