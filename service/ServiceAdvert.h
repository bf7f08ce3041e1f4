#pragma once

#include <QObject>
#include <QString>

namespace KDNSSD {
class PublicService;
}

// Makes the Videohub listener findable on the local network: mDNS service "_blackmagic._tcp" with
// TXT "class=Videohub", through the machine's mDNS responder (Avahi). Without a responder the
// service runs on unadvertised and says so once.
class ServiceAdvert : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *ServiceType = "_blackmagic._tcp";

    explicit ServiceAdvert(QObject *parent = nullptr);
    // Whether an mDNS responder answers on this machine.
    static bool responderRunning();
    ~ServiceAdvert() override;

    // Advertises name at port (replacing an earlier advert); the answer comes as advertised().
    void advertise(const QString &name, quint16 port);
    void withdraw();
    bool isAdvertised() const { return published; }

signals:
    // Whether the responder took the advert.
    void advertised(bool ok);

private:
    void onPublished(bool ok);
    void notAdvertised(const QString &why);

    KDNSSD::PublicService *service = nullptr;
    bool published = false;
    bool failureLogged = false;
};
