/*
 * Shows a pairing offer from the service: the code with a space after its third character, the
 * address as text and as a QR image, and a note on how far remote control reaches. offerCode takes
 * a new offer and sets its expiry on the service's pairing clock. A one-second timer then recounts
 * the time left until none is left, when it stops and greys out the code. retranslate redraws the
 * note and the countdown only once an offer has been made.
 */
#include "CPairDialog.h"

#include "service/MatrixService.h"
#include "service/QrCode.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Each QR module becomes a square of this many pixels on a side.
constexpr int ModulePixels = 5;

QPixmap qrPixmap(const QString &text)
{
    const QrCode code = QrCode::encode(text.toUtf8());
    // A text the encoder cannot hold gives a null pixmap, and the QR label then shows no image.
    if (code.isNull())
        return QPixmap();
    // The image adds a quiet zone of QuietZone modules on every side, so a code n modules wide
    // makes an image n + 2·QuietZone pixels wide before scaling.
    const int side = code.size() + 2 * QrCode::QuietZone;
    QImage image(side, side, QImage::Format_Mono);
    // Index 1 is made white and index 0 black below, so filling with 1 starts every pixel light
    // and only dark modules are set to 0.
    image.fill(1); // light
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < code.size(); ++y)
        for (int x = 0; x < code.size(); ++x)
            if (code.dark(x, y))
                image.setPixel(x + QrCode::QuietZone, y + QrCode::QuietZone, 0);
    return QPixmap::fromImage(image.scaled(side * ModulePixels, side * ModulePixels)); // sharp: no smoothing
}

} // namespace

CPairDialog::CPairDialog(MatrixService &service, QWidget *parent)
    : QDialog(parent), service(service), intro(new QLabel(this)), codeLabel(new QLabel(this)), qrLabel(new QLabel(this)),
      urlLabel(new QLabel(this)), timeLabel(new QLabel(this)), noteLabel(new QLabel(this)),
      newButton(new QPushButton(this)), closeButton(new QPushButton(this)), tick(new QTimer(this))
{
    setObjectName(QStringLiteral("pairDialog"));
    codeLabel->setObjectName(QStringLiteral("pairCode"));
    qrLabel->setObjectName(QStringLiteral("pairQr"));
    urlLabel->setObjectName(QStringLiteral("pairUrl"));
    timeLabel->setObjectName(QStringLiteral("pairTime"));
    noteLabel->setObjectName(QStringLiteral("pairNote"));
    newButton->setObjectName(QStringLiteral("pairNewButton"));
    closeButton->setObjectName(QStringLiteral("pairCloseButton"));
    QFont big = codeLabel->font();
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    codeLabel->setFont(big);
    // The code and the address can be selected with the mouse and copied.
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    urlLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel *label : {intro, codeLabel, qrLabel, urlLabel, timeLabel, noteLabel})
        label->setAlignment(Qt::AlignHCenter);
    intro->setWordWrap(true);
    noteLabel->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(newButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    for (QLabel *label : {intro, codeLabel, qrLabel, urlLabel, timeLabel, noteLabel})
        layout->addWidget(label);
    layout->addLayout(buttons);
    connect(newButton, &QPushButton::clicked, this, &CPairDialog::offerCode);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    tick->setInterval(1000);
    connect(tick, &QTimer::timeout, this, &CPairDialog::showTimeLeft);
    retranslate();
}

void CPairDialog::offerCode()
{
    const Pairing::Offer offer = service.offerPairing();
    // The space is only for display: a code "123456" shows as "123 456".
    code = offer.code.left(3) + QLatin1Char(' ') + offer.code.mid(3);
    url = offer.url;
    reach = offer.reach;
    // validSeconds is widened to qint64 before multiplying; 300 seconds adds 300000 ms to the
    // pairing clock's now.
    expiresAt = service.pairing().pairingCodes().now() + qint64(offer.validSeconds) * 1000;
    showOffer();
    // The timer starts here, and only showTimeLeft stops it, once the code has expired.
    tick->start();
}

void CPairDialog::showOffer()
{
    codeLabel->setText(code);
    urlLabel->setText(url);
    qrLabel->setPixmap(qrPixmap(url));
    showNote();
    showTimeLeft();
}

void CPairDialog::showTimeLeft()
{
    // Adding 999 before dividing rounds up to whole seconds: 61500 ms left gives 62 s, shown as
    // 1:02. Only at 0 ms or less does the code count as expired.
    const qint64 left = (expiresAt - service.pairing().pairingCodes().now() + 999) / 1000;
    if (left <= 0) {
        tick->stop();
        timeLabel->setText(tr("This code has expired: make a new one."));
        codeLabel->setEnabled(false);
        return;
    }
    codeLabel->setEnabled(true);
    // Minutes, then seconds padded to two digits: 125 seconds shows as 2:05.
    timeLabel->setText(tr("Valid for %1:%2 more, for one device.").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0')));
}

void CPairDialog::showNote()
{
    switch (reach) {
    case Pairing::Reach::NotListening:
        noteLabel->setText(tr("Remote control is not open: tick Remote control in the menu first."));
        break;
    case Pairing::Reach::ThisComputerOnly:
        noteLabel->setText(tr("Remote control listens on this computer only: a tablet reaches it once remoteListen in "
                              "AppConfig.ini names the room's network."));
        break;
    case Pairing::Reach::Room:
        noteLabel->clear();
        break;
    }
    // The Room case clears the note, so the label is hidden rather than left as an empty gap.
    noteLabel->setVisible(!noteLabel->text().isEmpty());
}

void CPairDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void CPairDialog::retranslate()
{
    setWindowTitle(tr("Pair a device"));
    intro->setText(tr("On the tablet or laptop, open this address (or scan the code), then type the pairing code."));
    newButton->setText(tr("New code"));
    closeButton->setText(tr("Close"));
    // expiresAt stays 0 until offerCode runs, so before the first offer there is no note or
    // countdown to redraw.
    if (expiresAt != 0) {
        showNote();
        showTimeLeft();
    }
}
