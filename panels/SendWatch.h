#pragma once

#include <QMetaObject>

// Watches the adapter while one action of a panel runs: the adapter writes synchronously, so
// what it echoed as sent or reported as not sent meanwhile belongs to that action. A panel shows
// a setting as sent only once it went out whole.
class SendWatch
{
public:
    SendWatch();
    ~SendWatch();
    SendWatch(const SendWatch &) = delete;
    SendWatch &operator=(const SendWatch &) = delete;

    // Something went out and nothing was refused or failed.
    bool wentOut() const { return sent > 0 && failed == 0; }

private:
    int sent = 0;
    int failed = 0;
    QMetaObject::Connection onSent;
    QMetaObject::Connection onFailed;
};
