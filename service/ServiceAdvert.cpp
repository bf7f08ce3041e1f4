/*
 * Publishes the Videohub listener over mDNS through KDNSSD and reports the result only through the
 * advertised() signal. Each advert replaces the one before, and the destructor withdraws the last
 * one. When no responder is running, the failure is reported on the next event-loop turn, as the
 * responder's answer would be.
 */
#include "ServiceAdvert.h"

#include "ServiceLog.h"

#include <KDNSSD/PublicService>
#include <KDNSSD/ServiceBrowser>

#include <QTimer>

ServiceAdvert::ServiceAdvert(QObject *parent) : QObject(parent)
{
}

ServiceAdvert::~ServiceAdvert()
{
    // Stops and deletes any published service before the object goes away.
    withdraw();
}

bool ServiceAdvert::responderRunning()
{
    return KDNSSD::ServiceBrowser::isAvailable() == KDNSSD::ServiceBrowser::Working;
}

void ServiceAdvert::advertise(const QString &name, quint16 port)
{
    withdraw();
    // Asking the responder when there is none would only fail later: say so at once.
    if (!responderRunning()) {
        // Queued rather than emitted at once, so advertised(false) reaches slots only after
        // advertise() has returned, just as a real answer does.
        QTimer::singleShot(0, this, [this] { notAdvertised(QStringLiteral("no mDNS responder (Avahi) is running")); });
        return;
    }
    service = new KDNSSD::PublicService(name, QString::fromLatin1(ServiceType), port);
    service->setTextData({{QStringLiteral("class"), QByteArrayLiteral("Videohub")}});
    connect(service, &KDNSSD::PublicService::published, this, &ServiceAdvert::onPublished);
    service->publishAsync();
}

void ServiceAdvert::withdraw()
{
    // Cleared first, so the object reads as not advertised even when there was no service to stop.
    published = false;
    if (!service)
        return;
    service->stop();
    delete service;
    service = nullptr;
}

void ServiceAdvert::onPublished(bool ok)
{
    published = ok;
    if (ok)
        qCInfo(lcService).noquote() << "advertised" << service->serviceName() << "as" << ServiceType << "over mDNS";
    else
        notAdvertised(QStringLiteral("the mDNS responder refused the advert"));
    emit advertised(ok);
}

void ServiceAdvert::notAdvertised(const QString &why)
{
    // Logged once for the lifetime of this object, but advertised(false) is emitted on every
    // failure.
    if (!failureLogged)
        qCInfo(lcService).noquote() << "the Videohub listener is not advertised over mDNS:" << why;
    failureLogged = true;
    emit advertised(false);
}
